/*
 * Turns a Windows library name into the one file path that may be loaded for it, or into a refusal
 * with its reason. locate_library settles the folder and leaves the spelling of the file name to
 * library_file_name; neither looks at the disk.
 */
#include "platform/dynlib/library_name.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

constexpr std::string_view windows_suffix = ".dll";

bool ends_with_windows_suffix(std::string_view name) {
    // With <= a bare ".dll" does not count, since its empty stem would give "lib.so".
    if (name.size() <= windows_suffix.size()) {
        return false;
    }
    const auto tail = name.substr(name.size() - windows_suffix.size());
    return std::equal(tail.begin(), tail.end(), windows_suffix.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

std::string library_file_name(std::string_view file_name) {
    if (!ends_with_windows_suffix(file_name)) {
        return std::string(file_name);
    }
    const auto stem = file_name.substr(0, file_name.size() - windows_suffix.size());
    return "lib" + std::string(stem) + ".so";
}

LibraryLocation locate_library(std::string_view name, const std::filesystem::path& folder) {
    if (name.empty()) {
        return {.path = {}, .error = "no library name given"};
    }
    const std::filesystem::path given(name);
    if (given.is_absolute()) {
        return {.path = given.parent_path() / library_file_name(given.filename().string()), .error = {}};
    }
    // "C:\x\Probe.dll" is not absolute on this system, so it ends up here through its backslashes.
    if (name.find_first_of("/\\") != std::string_view::npos) {
        return {.path = {},
                .error = "library \"" + std::string(name) + "\" refused: give a bare name or an absolute path"};
    }
    // Without a folder the path would be a bare file name, which dlopen looks for in the system's
    // search path.
    if (folder.empty()) {
        return {.path = {},
                .error = "library \"" + std::string(name) + "\" refused: the program's library folder is unknown"};
    }
    return {.path = folder / library_file_name(name), .error = {}};
}

}  // namespace platform
