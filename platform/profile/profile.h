// platform/profile: private-profile (INI file) functions with the rules of
// the Windows GetPrivateProfileString / WritePrivateProfileString.
//
// File format and reading rules
// - A line "[name]" (leading blanks allowed, text after the last ']' ignored)
//   starts a section; the name is trimmed of blanks. A line "key=value" is an
//   entry of the section above it: key and value are trimmed of blanks
//   (space, tab), and a value wholly enclosed in a pair of matching quotes
//   ('"' or '\'') loses them, as on Windows. A line beginning with ';' is a
//   comment. Lines before the first section belong to no section.
// - Section and key names match without regard to ASCII case; the names asked
//   for are trimmed of blanks too. The first matching section, and in it the
//   first matching key, wins (a key in a later section of the same name is
//   never seen).
// - Line ends may be CR LF or LF (both read). A UTF-8 byte-order mark at the
//   start is ignored and kept. Text is bytes; no code-page conversion.
// - The file name is matched without case when the exact name does not exist
//   (platform::resolve_path_nocase): "MACHINE.INI" finds "machine.ini".
// - A missing file, section or key gives the default.
//
// Writing rules
// - A write rewrites the file atomically (platform::atomic_write_file:
//   temporary file, fsync, rename, fsync of the folder), keeping every other
//   line byte for byte, comments and order included.
// - LINE ENDS: a write keeps the line end the file already uses (the first
//   one found; a mixed file is written with that one throughout). A new file,
//   or one without any line end yet, gets CR LF, since the machines' files are
//   Windows-made. The file always ends with a line end after a write.
// - A changed key keeps its line and its spelling, only the value changes; a
//   new key goes after the last non-blank line of its section; a new section
//   goes at the end of the file, after one blank line.
// - A value is written as given, cut at its first CR or LF (one line only).
// - Writing the value a key already has does not touch the file.
// - A null value deletes the key (its line); a null key deletes the whole
//   section (its header and every line up to the next header). Deleting what
//   does not exist succeeds without touching the file.
// - A read-only file (platform::is_read_only) is made writable once
//   (platform::clear_read_only) and the write is tried once more.
// - Writes from the threads of one process are serialised; a read never sees
//   a half-written file (atomic rename).
//
// Null arguments: the ProfileText type below takes a C text, a std::string, a
// std::string_view or nullptr; nullptr (or a null const char*) is "null" with
// the listing / deleting meaning above.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A nullable text argument. A null const char* or nullptr is null; any
// std::string / std::string_view (even empty) is not. Holds a view: the text
// must outlive the call (as with any function argument).
class ProfileText {
public:
    ProfileText(std::nullptr_t) noexcept {}
    ProfileText(const char* text) noexcept : null_(text == nullptr), text_(text ? text : "") {}
    ProfileText(const std::string& text) noexcept : null_(false), text_(text) {}
    ProfileText(std::string_view text) noexcept : null_(false), text_(text) {}

    bool is_null() const noexcept { return null_; }
    std::string_view view() const noexcept { return text_; }

private:
    bool null_ = true;
    std::string_view text_;
};

// Size of the reading buffer of GetPrivateProfileString as the programs use
// it: 4096 characters including the terminating NUL, so a value keeps at most
// 4095 characters.
inline constexpr std::size_t kProfileBufferSize = 4096;

// GetPrivateProfileString with a buffer of `buffer_size` characters
// (including the NUL the Windows function stores).
// - section and key given: the value, cut to buffer_size - 1 characters; the
//   default (null = "", trailing blanks removed) when the file, section or key
//   is missing or the entry has no '='.
// - key null: the key names of the first matching section (comment lines
//   left out), each followed by a NUL, then one more NUL: "a\0b\0\0". When the
//   section is missing or has no keys: the default.
// - section null: the section names in file order the same way; a file
//   without sections gives "\0"; a missing file gives the default.
// - A listing that does not fit is cut as Windows cuts it: buffer_size - 2
//   characters followed by two NULs.
// The listing is returned with its terminating NUL inside the string, so it
// can be walked from data() (while (*p) { ...; p += strlen(p) + 1; }) or with
// split_profile_list().
std::string get_private_profile_string(ProfileText section, ProfileText key, ProfileText default_value,
                                       const std::filesystem::path& file, std::size_t buffer_size = kProfileBufferSize);

// The value of an entry exactly as stored: trimmed of blanks but with its
// quotes and without a length limit; nullopt when the file, section or key is
// missing or the entry has no '='. (Not a Windows function: for callers that
// must tell a missing entry from an empty one, or need the quotes.)
std::optional<std::string> get_private_profile_raw(std::string_view section, std::string_view key,
                                                   const std::filesystem::path& file);

// GetPrivateProfileInt: the value's leading decimal digits (optional sign);
// the default when the key is missing; 0 when the value has no digits.
int get_private_profile_int(ProfileText section, ProfileText key, int default_value, const std::filesystem::path& file);

// WritePrivateProfileString (see the writing rules above). Returns true on
// success (also when nothing needed to change). section null: false, except
// that section, key and value all null is a successful no-op (the Windows
// "flush" call). `ec` (when given) receives the errno-style error of a failure.
bool write_private_profile_string(ProfileText section, ProfileText key, ProfileText value,
                                  const std::filesystem::path& file, std::error_code* ec = nullptr);

// The same write without the read-only retry: a read-only file fails with
// EACCES and is left alone (the raw Windows function).
bool write_private_profile_string_once(ProfileText section, ProfileText key, ProfileText value,
                                       const std::filesystem::path& file, std::error_code* ec = nullptr);

// One edit of a batch: a value written, a key deleted (no value) or a whole
// section deleted (no key).
struct ProfileEdit {
    std::string section;
    std::optional<std::string> key;
    std::optional<std::string> value;
};

// Applies every edit in order and writes the file once, atomically, with the
// read-only retry of write_private_profile_string: a reader sees the file
// before the batch or after it, never half of it. Nothing is written when
// no edit changes the file.
bool write_private_profile_batch(const std::vector<ProfileEdit>& edits, const std::filesystem::path& file,
                                 std::error_code* ec = nullptr);

// Convenience forms of the listings.
std::vector<std::string> get_profile_section_names(const std::filesystem::path& file);
std::vector<std::string> get_profile_key_names(std::string_view section, const std::filesystem::path& file);

// True when the file has a section of that name (matched without case).
bool profile_has_section(std::string_view section, const std::filesystem::path& file);

// Splits a NUL-separated listing ("a\0b\0\0") into its names; stops at the
// first empty name.
std::vector<std::string> split_profile_list(std::string_view list);

// Parsed files are cached per path (up to 64 files) and re-used while the
// file's identity, size, modification and change times are unchanged: every
// read still checks them with one stat call, so changes made by other
// processes are seen. A file changed less than 200 ms ago is not cached (file
// times are coarse; two changes within one tick could look alike) and is
// parsed on each read until it settles. Measured: 1000 reads of a 2000-line
// file take about 8 ms cached, 200 ms uncached. Clearing the cache is only
// useful in tests.
void profile_cache_clear();

// While one lives, the reads of its thread look at each file once: the first
// read of a file name stats, resolves and parses it, later reads of that name
// take the same document. A start-up that reads hundreds of settings thus
// costs a few stat calls instead of several per setting. Writes made by this
// thread are seen by its later reads; changes that other threads or
// programs make meanwhile are not (every read of the batch sees the files as
// they stood when it first read them). A batch opened inside another adds
// nothing; other threads are not affected.
class ProfileReadBatch {
public:
    ProfileReadBatch();
    ~ProfileReadBatch();
    ProfileReadBatch(const ProfileReadBatch&) = delete;
    ProfileReadBatch& operator=(const ProfileReadBatch&) = delete;

private:
    struct Reads;
    std::unique_ptr<Reads> reads_;
};

}  // namespace platform
