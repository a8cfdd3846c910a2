/*
 * Translates action verbs to codes and back through one table, and splits action values into verb
 * and arguments.
 */
#include "Kitwright/package/install_verbs.h"

#include "platform/files/files.h"

namespace kitwright {
namespace {

// Indexed by code, so the order must follow InstallVerb; slot 0 is null and must not be compared.
constexpr const char* kVerbNames[kInstallVerbCount] = {
    nullptr, "INIAPP", "COPY", "REGDW", "REGSZ", "DLL", "COPY_SN", "COPY_OPTION", "COPY_TEMPLATE", "MAKE_DEFAULT",
};

}  // namespace

int lookup_install_verb(std::string_view name) {
    for (int code = 1; code < kInstallVerbCount; ++code) {
        if (platform::equals_nocase(name, kVerbNames[code])) return code;
    }
    return kVerbNone;
}

const char* install_verb_name(int code) {
    if (code <= kVerbNone || code >= kInstallVerbCount) return "Unknown";
    return kVerbNames[code];
}

std::optional<InstallAction> parse_install_action(std::string_view value) {
    // Only the first comma splits: "COPY,a,b" gives kVerbCopy with the arguments "a,b".
    const std::size_t comma = value.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const int verb = lookup_install_verb(value.substr(0, comma));
    if (verb == kVerbNone) return std::nullopt;
    return InstallAction{verb, std::string(value.substr(comma + 1))};
}

}  // namespace kitwright
