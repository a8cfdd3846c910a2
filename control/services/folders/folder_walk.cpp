/*
 * Matches names against Windows-style patterns and lists one folder level into a caller's vector.
 * The listing reports errors by code instead of throwing, and recursion is left to the caller.
 */
#include "control/services/folders/folder_walk.h"

#include <cctype>

namespace fs = std::filesystem;

namespace shell {

bool wildcard_match(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*") return true;
    if (pattern.empty()) return name.empty();
    if (pattern[0] == '*') {
        // Lets the star swallow 0, 1, 2 and more characters until the rest fits: "*.ini" matches
        // "a.ini" once "a" is skipped.
        for (size_t skip = 0; skip <= name.size(); ++skip)
            if (wildcard_match(pattern.substr(1), name.substr(skip))) return true;
        return false;
    }
    if (name.empty()) return false;
    const bool same = pattern[0] == '?' || std::tolower(static_cast<unsigned char>(pattern[0])) ==
                                               std::tolower(static_cast<unsigned char>(name[0]));
    return same && wildcard_match(pattern.substr(1), name.substr(1));
}

std::error_code list_folder(const fs::path& folder, std::string_view names, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return ec;
    // A failed increment ends the loop, so entries may hold a partial listing when an error is
    // returned.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        FolderEntry item;
        item.path = entry.path();
        item.name = entry.path().filename().string();
        if (!wildcard_match(names, item.name)) continue;
        // A failed query leaves its flag false instead of ending the listing.
        std::error_code ignored;
        item.is_link = entry.is_symlink(ignored);
        item.is_folder = entry.is_directory(ignored);
        item.is_file = !item.is_folder && entry.exists(ignored);
        entries.push_back(std::move(item));
    }
    return ec;
}

}  // namespace shell
