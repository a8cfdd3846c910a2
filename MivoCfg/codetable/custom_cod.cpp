#include "MivoCfg/codetable/custom_cod.h"

#include <cctype>

#include "platform/files/files.h"

namespace mivocfg {

using platform::com::E_FAIL;
using platform::com::S_FALSE;
using platform::com::S_OK;

HRESULT CCustomCOD::get_CommentChars(std::string* chars) {
    *chars = comment_chars_;
    return S_OK;
}

HRESULT CCustomCOD::put_CommentChars(const std::string& chars) {
    comment_chars_ = chars;
    return S_OK;
}

HRESULT CCustomCOD::AddEntry(const std::string& code_char, const std::string& entry) {
    // No letter to file it under: a block for letter NUL would make the
    // kernel refuse the whole file.
    if (code_char.empty() || code_char[0] == '\0') return S_OK;
    // The kernel files "m" under "M" too, and would keep only one of the two blocks.
    const auto letter = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(code_char[0])));
    entries_[letter].push_back(entry);
    return S_OK;
}

HRESULT CCustomCOD::AddMacroEntry(const std::string& code_char, const std::string& entry, const std::string& macro) {
    return AddEntry(code_char, entry + " \"" + macro + "\"");
}

std::string CCustomCOD::FileText() const {
    static constexpr char kLineEnd[] = "\r\n";
    std::string text = std::string("{") + kLineEnd + "Comments: \"" + comment_chars_ + "\"" + kLineEnd;
    for (const auto& [letter, entries] : entries_) {
        text += std::string("{") + kLineEnd + "\t'" + static_cast<char>(letter) + "'" + kLineEnd;
        for (const std::string& entry : entries) text += "\t" + entry + kLineEnd;
        text += std::string("}") + kLineEnd;
    }
    return text + "}" + kLineEnd;
}

HRESULT CCustomCOD::WriteFile(const std::string& file, std::int32_t* ok) {
    if (comment_chars_.empty() && entries_.empty()) {
        *ok = -1;  // nothing to write: whatever table is there stays
        return S_FALSE;
    }
    // Written whole or not at all: a failure keeps the table there before.
    if (platform::atomic_write_file(platform::resolve_windows_path(file), FileText())) {
        *ok = 0;
        return E_FAIL;
    }
    *ok = -1;
    return S_OK;
}

}  // namespace mivocfg
