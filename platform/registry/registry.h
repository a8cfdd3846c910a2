// platform/registry: per-user and machine-wide key/value stores in place of
// the Windows registry (CRegHelper and its users: the spindle
// running-time meter under the machine-wide store, the e-learning process id
// under the current user, the machine serial number).
//
// Storage: one INI file per root, read and written with platform/profile
// (atomic writes, case-insensitive names).
// - RegistryRoot::CurrentUser: $XDG_CONFIG_HOME/Corvane/registry.ini, or
//   ~/.config/Corvane/registry.ini.
// - RegistryRoot::LocalMachine: <common>/registry.ini, where <common> is
//   $MIVO_COMMON_DATA when set and non-empty, else /var/lib/Corvane. When that
//   folder cannot be created or written, the per-user folder is used instead:
//   <user config>/Corvane/machine-registry.ini.
// - set_registry_folder() overrides either folder (tests).
//
// A key path ("Software\\Corvane\\Zazi", '/' also accepted, doubled and
// outer separators dropped, case kept but matched without case) is a section;
// each value is a key of that section. The value text carries its type, in
// the spirit of .reg files:
//   string  "text"          (quoted, so surrounding blanks survive)
//   dword   dword:0000002a  (eight hexadecimal digits)
//   binary  hex:0a1b2c      (two hexadecimal digits a byte, no separators)
// A hand-written value without these forms reads as a string. The default
// value (empty name) is stored under the key "@". Strings cannot hold CR,
// LF or NUL; value names cannot hold '=' nor begin with ';' or '['.
//
// A key exists when its section exists; opening with create succeeds without
// writing anything, and the section appears with the first value set.
// Thread safety: a RegistryKey is not synchronised; the files are shared
// safely within the process (profile writes are serialised).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

// Value types with the Windows numbers (REG_SZ, REG_BINARY, REG_DWORD).
enum class RegistryType : std::uint32_t { None = 0, String = 1, Binary = 3, Dword = 4 };

// The INI file that holds a root's values (see above for the folders).
std::filesystem::path registry_file(RegistryRoot root);

// Overrides the folder of a root's file; an empty path returns to the rules
// above. Process-wide.
void set_registry_folder(RegistryRoot root, const std::filesystem::path& folder);

// The key path as stored: '/' -> '\', doubled and outer '\' dropped.
std::string normalize_registry_path(std::string_view path);

// One open key (CRegHelper).
class RegistryKey {
public:
    RegistryKey() = default;
    // Opens at once when a path is given (see Open).
    explicit RegistryKey(std::string_view path, bool open_only = false, RegistryRoot root = RegistryRoot::CurrentUser);
    RegistryKey(RegistryRoot root, std::string_view path, bool open_only = false);

    // Closes the open key, takes the root, remembers the path and opens it;
    // when the key does not exist and `open_only` is false, it is created.
    // True on success.
    bool Open(std::string_view path, bool open_only, RegistryRoot root);
    bool Open(RegistryRoot root, std::string_view path, bool open_only = false) { return Open(path, open_only, root); }
    // Closes, takes a new root when given, opens the path when given (true when
    // no path is given).
    bool Reopen(std::optional<RegistryRoot> root, std::optional<std::string_view> path, bool open_only = false);
    // Opens (or creates) this key's path + "\" + `relative` in `target`.
    bool OpenSubKey(std::string_view relative, RegistryKey& target, bool open_only = false) const;
    // True when closed or nothing was open.
    bool Close();

    bool IsOpen() const noexcept { return open_; }
    RegistryRoot Root() const noexcept { return root_; }
    const std::string& Path() const noexcept { return path_; }

    // RegQueryValueEx: `type` (may be null) receives the type; `data` (may be
    // null to ask the size) receives the bytes, a string with its NUL; `size`
    // holds the room in bytes and receives the size of the value. False when no
    // key is open, the value is missing, or `data` is too small (size then
    // holds the size needed).
    bool QueryValue(std::string_view name, RegistryType* type, void* data, std::uint32_t* size) const;
    // RegSetValueEx; opens the key (creating it) first when needed. A String is
    // taken up to its first NUL; a Dword needs at least four bytes
    // (little-endian). True on success.
    bool SetValue(std::string_view name, RegistryType type, const void* data, std::uint32_t size);
    // QueryValue into a buffer of `size` bytes; `size_out` (may be null) gets
    // the value's size.
    bool QueryValueInto(std::string_view name, void* buffer, std::uint32_t size, std::uint32_t* size_out) const;
    // SetValue with RegistryType::Binary.
    bool SetBinary(std::string_view name, const void* data, std::uint32_t size);

    // Typed forms. A query of another type gives nullopt.
    std::optional<std::string> QueryString(std::string_view name) const;
    std::optional<std::uint32_t> QueryDword(std::string_view name) const;
    std::optional<std::vector<std::uint8_t>> QueryBinary(std::string_view name) const;
    RegistryType QueryType(std::string_view name) const;  // None when missing
    bool SetString(std::string_view name, std::string_view value);
    bool SetDword(std::string_view name, std::uint32_t value);
    bool SetBinary(std::string_view name, const std::vector<std::uint8_t>& value);
    // Removes the value. True when it is gone afterwards (also when it never existed).
    bool DeleteValue(std::string_view name);
    // The value names of the key, in file order.
    std::vector<std::string> ValueNames() const;
    // Removes the key with all its values. True when it is gone afterwards.
    bool DeleteKey();

private:
    RegistryRoot root_ = RegistryRoot::CurrentUser;
    std::string path_;
    bool open_ = false;
};

}  // namespace platform
