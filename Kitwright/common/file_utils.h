#pragma once
// The folder and file functions the three utilities share: folders made
// level by level, trees deleted and copied, copies verified byte for byte.
// Paths use '/' inside the program; a folder these functions return ends
// with '/'. Nothing here throws for a file-system failure.

#include <string>

namespace kitwright {

// The running program's folder, with a trailing '/'.
std::string get_program_folder();

// When the file exists and is read-only, makes it writable; true only then.
bool clear_read_only(const std::string& file);

// A pattern ("<folder>/*.mci") matches a file, or a folder whose name does
// not begin with ".".
bool path_has_entries(const std::string& pattern);

bool is_folder(const std::string& path);
// True when the folder exists already or this one level was made.
bool create_folder(const std::string& path);
// Makes every missing level; stops at the first one that cannot be made.
bool create_folder_path(const std::string& path);
// create_folder_path of everything before the file's name.
bool create_parent_folders(const std::string& file);

// Deletes everything below `folder`, then the folder itself unless it is a
// medium's root (a mount point) or a bare name. Symbolic links are removed
// as links, never followed. True for a folder that does not exist; false
// when a folder cannot be listed for another reason or something stays.
bool delete_tree(const std::string& folder);

// Whether `folder` is the root of a mounted medium (or of the system).
bool is_mount_point(const std::string& folder);

}  // namespace kitwright
