#pragma once
// The verbs of a package descriptor's actions and their codes, shared by the
// package creation utility (which writes them) and the installer (which
// carries them out).

#include <optional>
#include <string>
#include <string_view>

namespace kitwright {

enum InstallVerb : int {
    kVerbNone = 0,
    kVerbIniApp = 1,
    kVerbCopy = 2,
    kVerbRegDword = 3,
    kVerbRegString = 4,
    kVerbDll = 5,
    kVerbCopySn = 6,
    kVerbCopyOption = 7,
    kVerbCopyTemplate = 8,
    kVerbMakeDefault = 9,
};
constexpr int kInstallVerbCount = 10;  // codes 0..9, 0 meaning none

// The code of a verb name, matched without case; 0 for any other name.
int lookup_install_verb(std::string_view name);
// The name of a code, "Unknown" for any other code.
const char* install_verb_name(int code);

struct InstallAction {
    int verb = kVerbNone;
    std::string arguments;  // everything after the first comma
};

// "VERB,arguments" as an action; nothing for a value without a comma or with
// a verb that is not known, since such keys are dropped without a message.
std::optional<InstallAction> parse_install_action(std::string_view value);

}  // namespace kitwright
