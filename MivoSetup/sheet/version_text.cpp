/*
 * Reduces a version resource text to dotted numbers, and supplies the build's own text, empty
 * unless the build defines MIVO_FILE_VERSION.
 */
#include "MivoSetup/sheet/version_text.h"

#include <cctype>

#ifndef MIVO_FILE_VERSION
#define MIVO_FILE_VERSION ""
#endif

namespace setup {

std::string version_text(const std::string& file_version) {
    std::string out;
    for (size_t i = 0; i < file_version.size();) {
        if (!std::isdigit(static_cast<unsigned char>(file_version[i]))) {
            ++i;
            continue;
        }
        // Going through a number drops leading zeros: "5, 01" gives "5.1".
        unsigned long number = 0;
        for (; i < file_version.size() && std::isdigit(static_cast<unsigned char>(file_version[i])); ++i)
            number = number * 10 + static_cast<unsigned long>(file_version[i] - '0');
        out += (out.empty() ? "" : ".") + std::to_string(number);
    }
    return out;
}

std::string build_file_version() { return MIVO_FILE_VERSION; }

}  // namespace setup
