/*
 * Resolves file names written the Windows way against a list of folders. Names and folders are
 * trimmed and converted first, then existingFile tries each candidate without regard to case, and
 * the first hit wins.
 */
#include "sim3d/render/core/search_path.h"

#include <string>

#include "platform/files/files.h"

namespace rwl {

namespace {
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Folders of the same name do not count: only a file can be read.
std::optional<std::filesystem::path> existingFile(const std::filesystem::path& path) {
    // The path returned is the one found on disk, whose case may differ from the one asked for.
    auto found = platform::find_path_nocase(path);
    if (found && !platform::regular_file_exists(*found)) return std::nullopt;
    return found;
}
}  // namespace

std::optional<std::filesystem::path> findOnSearchPath(std::string_view searchPath, std::string_view fileName) {
    const std::filesystem::path name(platform::from_windows_path(trimmed(fileName)));
    if (name.empty()) return std::nullopt;
    if (name.is_absolute()) return existingFile(name);
    while (!searchPath.empty()) {
        const auto end = searchPath.find(';');
        const std::string_view folder = trimmed(searchPath.substr(0, end));
        // Cuts off the folder just read. For "models; ;tex" the loop tries models, skips the blank
        // entry and tries tex; the last entry leaves an empty view, which ends the loop.
        searchPath = end == std::string_view::npos ? std::string_view{} : searchPath.substr(end + 1);
        if (folder.empty()) continue;
        if (auto found = existingFile(std::filesystem::path(platform::from_windows_path(folder)) / name)) return found;
    }
    return existingFile(name);
}

// Compares the text only and never looks at the disk, so "a.bmp" and "tex/a.bmp" differ even if
// they lead to one file.
bool sameFileName(std::string_view a, std::string_view b) {
    return platform::equals_nocase(platform::from_windows_path(trimmed(a)), platform::from_windows_path(trimmed(b)));
}

}  // namespace rwl
