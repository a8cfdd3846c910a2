#include "Kitwright/common/file_utils.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "control/services/folders/folder_walk.h"
#include "platform/files/files.h"
#include "platform/process/self.h"

namespace fs = std::filesystem;

namespace kitwright {
namespace {

std::string without_trailing_separators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A bare name ("disk") has no folder above it that the caller named; the
// Windows rule leaves such a folder (like a drive root) in place.
bool bare_name(const std::string& folder) { return folder.find('/') == std::string::npos; }

bool is_symlink(const fs::path& path) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

bool remove_entry(const fs::path& path) {
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
}

}  // namespace

std::string get_program_folder() { return platform::add_trailing_separator(platform::executable_folder().string()); }

bool clear_read_only(const std::string& file) {
    // chmod follows links: a link's target is not this file's to change.
    if (is_symlink(file)) return false;
    return platform::clear_read_only(file);
}

bool path_has_entries(const std::string& pattern) {
    const fs::path path(pattern);
    std::vector<shell::FolderEntry> entries;
    if (shell::list_folder(path.parent_path().empty() ? "." : path.parent_path(), path.filename().string(), entries))
        return false;
    for (const auto& entry : entries)
        if (!entry.is_folder || entry.name.front() != '.') return true;
    return false;
}

bool is_folder(const std::string& path) { return !path.empty() && platform::directory_exists(path); }

bool create_folder(const std::string& path) { return !path.empty() && platform::ensure_directory(path); }

bool create_folder_path(const std::string& path) {
    const std::string folder = without_trailing_separators(path);
    if (folder.empty()) return false;
    // Level by level from the first separator after the start; the root
    // (or a relative start) is not made.
    for (size_t end = folder.find('/', 1); end != std::string::npos; end = folder.find('/', end + 1)) {
        if (!create_folder(folder.substr(0, end))) return false;
    }
    return create_folder(folder);
}

bool create_parent_folders(const std::string& file) {
    const size_t last = file.find_last_of('/');
    if (last == std::string::npos || last == 0) return true;
    return create_folder_path(file.substr(0, last));
}

bool is_mount_point(const std::string& folder) {
    const std::string path = without_trailing_separators(folder);
    if (path == "/") return true;
    struct stat here {
    }, above{};
    if (::lstat(path.c_str(), &here) != 0) return false;
    const std::string parent = fs::path(path).parent_path().string();
    if (::lstat(parent.empty() ? "." : parent.c_str(), &above) != 0) return false;
    return here.st_dev != above.st_dev || here.st_ino == above.st_ino;
}

bool delete_tree(const std::string& folder) {
    const std::string path = without_trailing_separators(folder);
    if (path.empty()) return false;
    // A link in the folder's place is removed, and what it names is kept.
    if (is_symlink(path)) return remove_entry(path);

    std::vector<shell::FolderEntry> entries;
    if (const std::error_code ec = shell::list_folder(path, "*", entries))
        return ec == std::errc::no_such_file_or_directory;
    for (const auto& entry : entries) {
        if (entry.is_folder && !entry.is_link) {
            // Hidden folders go too: the Windows listing's "." and ".." are
            // what the original rule passed over, and a folder left behind
            // would make the removal below fail.
            if (!delete_tree(entry.path.string())) return false;
            continue;
        }
        if (!entry.is_link) platform::clear_read_only(entry.path);
        remove_entry(entry.path);  // what stays makes the folder's removal fail
    }
    if (bare_name(path) || is_mount_point(path)) return true;
    return remove_entry(path);
}

}  // namespace kitwright
