#pragma once
// The registration file of a server library: one line per class, fields
// separated by tabs, "-" for a field with no value, "#" starting a comment:
//
//   {AABB8E63-2F35-11D2-B21B-00008608948B}<TAB>MivoCfg.dll<TAB>DllGetClassObject<TAB>Both<TAB>MivoCfg.MivoINI.1<TAB>MivoCfg.MivoINI
//
// (class id, library, factory entry point, threading model, ProgID,
// version-independent ProgID). The file is named after the library:
// "MivoCfg.dll" registers in "MivoCfg.classes".

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::com {

struct ClassRegistration {
    std::string clsid;  // as written, letter case kept
    std::string library;
    std::string entry_point;
    std::string threading_model;
    std::string prog_id;                      // empty when none
    std::string version_independent_prog_id;  // empty when none
};

inline constexpr std::string_view kRegistrationExtension = ".classes";

std::filesystem::path registration_file_path(std::string_view library, const std::filesystem::path& folder);

std::string format_registration(std::span<const ClassRegistration> classes, std::string_view library);

struct ParsedRegistration {
    std::vector<ClassRegistration> classes;
    std::vector<std::string> problems;  // "file:line: what is wrong"; such lines are skipped
};

ParsedRegistration parse_registration(std::string_view text, std::string_view file_name);

}  // namespace platform::com
