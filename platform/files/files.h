// platform/files: file and folder helpers in place of the Windows file API.
//
// Inside the program paths use '/' as separator. Names that come from the
// machines' files were written on Windows, where the file system ignores case
// ("Machine.COD", "MACHINE.MCF") and separators are '\': convert such a text
// with from_windows_path() and find the name as it really is on disk with
// find_path_nocase() / resolve_path_nocase() before opening it.
//
// Errors are reported by the result (bool, std::optional or an errno-style
// std::error_code); nothing here throws for a file-system failure.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// ---- names and separators -------------------------------------------------

// A path text read from a file: every '\' becomes '/'. Nothing else changes
// (no drive-letter handling, no case change).
std::string from_windows_path(std::string_view text);

// Appends '/' when the path is empty or does not end with '/'
// (add_trailing_backslash with our separator: "" -> "/").
std::string add_trailing_separator(std::string path);

// True when the last character is '/'.
bool has_trailing_separator(std::string_view path);

// Equality of two names without regard to ASCII case (bytes above 0x7F
// compare exactly).
bool equals_nocase(std::string_view a, std::string_view b) noexcept;

// ---- comparing paths ---------------------------------------------------------

// Whether two paths name the same file as the file system sees it: the same
// file when both exist (links and "." or ".." included), else the same text
// after lexical normalisation. Case counts exactly as the file system counts
// it: on Linux "rec.nc" and "REC.NC" are two files. Empty paths name nothing.
bool same_file_path(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether `path` is `folder` or lies below it, once links and "." or ".."
// are resolved as far as the paths exist. Empty paths lie nowhere.
bool path_within_folder(const std::filesystem::path& path, const std::filesystem::path& folder);

// ---- case-insensitive lookup ------------------------------------------------

// Finds an existing file or folder whose name matches `path` component by
// component without regard to ASCII case. At each level an exact match is
// preferred; among several names that differ only in case the
// lexicographically first wins (deterministic). "." and ".." and an empty
// trailing component (a trailing '/') are kept as they are. Relative paths are
// looked up from the current directory and stay relative in the result.
// Returns the path as spelled on disk, or nullopt when some component has no
// match.
std::optional<std::filesystem::path> find_path_nocase(const std::filesystem::path& path);

// Best effort for both reading and creating: the longest leading part of
// `path` that exists (matched without case) is replaced by its on-disk
// spelling and the rest is appended unchanged. An existing file therefore
// keeps its on-disk name, and a file to be created gets the given spelling
// inside the on-disk folder.
std::filesystem::path resolve_path_nocase(const std::filesystem::path& path);

// from_windows_path() then resolve_path_nocase(): a path text read from a
// Windows-made file, ready to open.
std::filesystem::path resolve_windows_path(std::string_view text);

// ---- existence and attributes (exact names, no case folding) ---------------

// The file system can give the status of the path (file or folder, any kind;
// a dangling symbolic link counts as missing).
bool file_exists(const std::filesystem::path& path);

// The path exists and is a folder.
bool directory_exists(const std::filesystem::path& path);

// The path exists and is a regular file.
bool regular_file_exists(const std::filesystem::path& path);

// True when the file exists and the owner's write permission is missing: the
// stand-in for the Windows read-only attribute (independent of who runs the
// program, so that root sees the same attribute as a user).
bool is_read_only(const std::filesystem::path& path);

// When the file exists and is read-only, adds the owner's write permission.
// True only when it did so successfully (clear_read_only).
bool clear_read_only(const std::filesystem::path& path);

// Makes the file read-only (removes every write permission). True on success.
bool set_read_only(const std::filesystem::path& path);

// ---- folders ---------------------------------------------------------------

// True when the path is a folder already; otherwise the result of creating
// this one folder level (ensure_directory).
bool ensure_directory(const std::filesystem::path& path);

// Creates the folder and every missing folder above it, in order. True when
// the whole path is a folder afterwards (create_directory_path).
bool create_directory_path(const std::filesystem::path& path);

// ---- reading and writing whole files -----------------------------------------

// Reads the whole file into `out` (bytes as stored). True on success; on
// failure `out` is cleared and `ec` (when given) holds the errno-style error.
bool read_file(const std::filesystem::path& path, std::string& out, std::error_code* ec = nullptr);

// Options of atomic_write_file.
struct AtomicWriteOptions {
    // Refuse (EACCES) to replace a file that is read-only (is_read_only): the
    // Windows rule that a read-only file cannot be written. The caller decides
    // whether to clear_read_only() and try again.
    bool respect_read_only = true;
    // Create missing folders above the file.
    bool create_folders = false;
};

// Writes `bytes` as the whole new content of `path`, atomically: the bytes go
// to a temporary file in the same folder (".<name>.tmp-XXXXXX"), which is
// flushed (fsync), given the permissions of the file it replaces (0666 minus
// the umask for a new file), and renamed over `path`; then the folder is
// flushed. A crash at any point leaves either the old or the new content at
// `path` (at worst a stray temporary file beside it). A symbolic link at
// `path` is followed: the file it names is replaced and the link stays.
// Returns an empty error_code on success, else an errno-style error
// (std::generic_category) and `path` unchanged.
std::error_code atomic_write_file(const std::filesystem::path& path, std::string_view bytes,
                                  const AtomicWriteOptions& options = {});

}  // namespace platform
