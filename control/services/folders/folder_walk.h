#pragma once
// One listing of a folder's entries for every tree walk of the programs
// (deployment of the user data, the package utilities' copies and deletes),
// so that they agree on what a folder holds and on which names match.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace shell {

struct FolderEntry {
    std::filesystem::path path;
    std::string name;
    // The entry itself is a symbolic link; `is_folder` and `is_file` then say
    // what it names (a dangling link is neither).
    bool is_link = false;
    bool is_folder = false;
    bool is_file = false;
};

// A Windows file pattern ("*.*", "*.ini", "A?.DAT") against a name, without
// case; "*.*" and "*" match every name.
bool wildcard_match(std::string_view pattern, std::string_view name);

// The entries of `folder` whose names match `names`, in listing order. An
// empty error code when the folder was listed; else the reason (a missing
// folder gives no_such_file_or_directory, so callers can tell absence from
// a folder they may not read).
std::error_code list_folder(const std::filesystem::path& folder, std::string_view names,
                            std::vector<FolderEntry>& entries);

}  // namespace shell
