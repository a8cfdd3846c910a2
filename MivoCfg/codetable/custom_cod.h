#pragma once
// MivoCustomCOD: collects the machine's own code-table entries from the
// option script (script item "CustomCOD") and writes them as "Custom.cod",
// the overlay the kernel's line parser asks before the machine's table.

#include <map>
#include <string>
#include <vector>

#include "MivoCfg/interfaces.h"

namespace mivocfg {

class CCustomCOD : public platform::com::DispatchObject<IMivoCustomCOD> {
public:
    HRESULT get_CommentChars(std::string* chars) override;
    HRESULT put_CommentChars(const std::string& chars) override;
    HRESULT AddEntry(const std::string& code_char, const std::string& entry) override;
    HRESULT AddMacroEntry(const std::string& code_char, const std::string& entry, const std::string& macro) override;
    HRESULT WriteFile(const std::string& file, std::int32_t* ok) override;

    // The file's text: "{", the comment line, one block per code letter in
    // ascending order, "}"; lines end in CR LF.
    std::string FileText() const;

private:
    std::string comment_chars_;
    // By upper-case letter, the entries in the order they came.
    std::map<unsigned char, std::vector<std::string>> entries_;
};

}  // namespace mivocfg
