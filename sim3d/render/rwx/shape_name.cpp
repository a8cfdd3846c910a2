/*
 * Cleans up file names, either into a new string or in place in a C caller's buffer.
 */
#include "sim3d/render/rwx/shape_name.h"

#include <cstring>

#include "platform/files/files.h"
#include "sim3d/render/rwl.h"

namespace rwl {

namespace {
constexpr std::string_view kBlanks = " \t\r\n\f\v";
}

std::string prepareShapeName(std::string_view name) {
    const size_t first = name.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const size_t last = name.find_last_not_of(kBlanks);
    return platform::from_windows_path(name.substr(first, last - first + 1));
}

}  // namespace rwl

int RwPrepareShapeName(char* name) {
    // Null and all-blank names both return 0, but a blank one is also cut to an empty string.
    if (!name) return 0;
    const std::string prepared = rwl::prepareShapeName(name);
    std::memcpy(name, prepared.c_str(), prepared.size() + 1);  // never longer than the original
    return static_cast<int>(prepared.size());
}
