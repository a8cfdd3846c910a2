/*
 * Checks a name meant to become a folder name and returns either nothing or a translated message
 * that quotes it.
 */
#include "control/services/common/folder_name.h"

#include "platform/log/safe_format.h"
#include "control/services/language/translate.h"

namespace shell {

std::string folder_name_problem(const std::string& name) {
    bool bad = name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos;
    // Read as unsigned, so bytes from 0x80 up, as in UTF-8 letters, aren't taken for control
    // characters.
    for (unsigned char c : name) bad = bad || c < 0x20 || c == 0x7F;
    if (!bad) return {};
    std::string format =
        "The name \"%s\" cannot be used as a folder name.\nA name may not be empty and may not "
        "contain \"/\", \"\\\", \"..\" or control characters.";
    translate_app_string(format);
    return platform::format_message(format, {name});
}

}  // namespace shell
