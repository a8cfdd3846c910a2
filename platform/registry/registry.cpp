/*
 * Keeps typed registry-style values as text entries in INI files, one section for each key path. A
 * RegistryKey holds just a root, a normalised path and an open flag, with no file handle or cached
 * data of its own, so its operations go back to the profile functions. The typed methods funnel
 * into QueryValue and SetValue, which translate between bytes and tagged text, decode doing the
 * reading side. registry_file picks the file anew on each call, from the folder overrides, which
 * the process shares under a mutex, and then from the environment.
 */
#include "platform/registry/registry.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/bytes/little_endian.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr char kVendorFolder[] = "Corvane";
constexpr char kStoreFile[] = "registry.ini";
// Has its own name because it lands in the same folder as the user's registry.ini; the two roots
// would otherwise mix.
constexpr char kMachineFallbackFile[] = "machine-registry.ini";
constexpr char kDefaultCommonFolder[] = "/var/lib/Corvane";

std::mutex g_folder_mutex;
// Index 0 is CurrentUser and 1 is LocalMachine; an empty path means no override. Access only with
// g_folder_mutex held.
fs::path g_folder_override[2];

fs::path folder_override(RegistryRoot root) {
    std::lock_guard lock(g_folder_mutex);
    return g_folder_override[root == RegistryRoot::LocalMachine ? 1 : 0];
}

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// An override is used as it is, without the vendor folder. A relative XDG_CONFIG_HOME is ignored
// like an empty one, and with HOME unset too the result lies under /tmp/.config.
fs::path user_folder() {
    if (fs::path forced = folder_override(RegistryRoot::CurrentUser); !forced.empty()) return forced;
    std::string base = env("XDG_CONFIG_HOME");
    if (base.empty() || base.front() != '/') {
        const std::string home = env("HOME");
        base = (home.empty() ? std::string("/tmp") : home) + "/.config";
    }
    return fs::path(base) / kVendorFolder;
}

bool writable_folder(const fs::path& folder) {
    return create_directory_path(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string to_hex(const std::uint8_t* data, std::size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equals_nocase(text.substr(0, prefix.size()), prefix);
}

// A stored value decoded.
struct Decoded {
    RegistryType type = RegistryType::None;
    std::vector<std::uint8_t> bytes;  // String: the text with its NUL; Dword: four bytes, little-endian
};

// nullopt marks a tagged value with a broken body, which QueryValue reports as missing; text
// without a tag becomes a String. "dword:0000002a" gives 42, held as the bytes 2a 00 00 00.
std::optional<Decoded> decode(std::string_view raw) {
    Decoded value;
    if (starts_with_nocase(raw, "dword:")) {
        std::string_view digits = raw.substr(6);
        // Eight digits fill 32 bits exactly, so the shifts below lose nothing. Shorter forms such
        // as "dword:2a" are accepted too.
        if (digits.empty() || digits.size() > 8) return std::nullopt;
        std::uint32_t number = 0;
        for (char c : digits) {
            const int d = hex_digit(c);
            if (d < 0) return std::nullopt;
            number = number << 4 | static_cast<std::uint32_t>(d);
        }
        value.type = RegistryType::Dword;
        platform::append_le32(value.bytes, number);
        return value;
    }
    if (starts_with_nocase(raw, "hex:")) {
        std::string_view digits = raw.substr(4);
        if (digits.size() % 2 != 0) return std::nullopt;
        value.type = RegistryType::Binary;
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            const int hi = hex_digit(digits[i]), lo = hex_digit(digits[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            value.bytes.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
        }
        return value;
    }
    // Takes off one pair of quotes at most. The size check keeps a lone quote, which is both first
    // and last character, from counting as a pair.
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') raw = raw.substr(1, raw.size() - 2);
    value.type = RegistryType::String;
    value.bytes.assign(raw.begin(), raw.end());
    value.bytes.push_back(0);
    return value;
}

bool valid_name(std::string_view name) {
    if (name.empty()) return true;  // the default value, stored as "@"
    if (name.front() == ';' || name.front() == '[') return false;
    // The length 4 is spelled out because the set ends in a NUL, which a plain literal conversion
    // would take as its end.
    return name.find_first_of(std::string_view("=\r\n\0", 4)) == std::string_view::npos;
}

std::string stored_name(std::string_view name) { return name.empty() ? std::string("@") : std::string(name); }

}  // namespace

// ---- files ---------------------------------------------------------------------

fs::path registry_file(RegistryRoot root) {
    if (root == RegistryRoot::CurrentUser) return user_folder() / kStoreFile;
    fs::path common = folder_override(RegistryRoot::LocalMachine);
    if (common.empty()) {
        const std::string forced = env("MIVO_COMMON_DATA");
        common = forced.empty() ? fs::path(kDefaultCommonFolder) : fs::path(forced);
    }
    // Merely asking for the path creates the folder. The test runs on each call, so the answer can
    // change when the folder's permissions do.
    if (writable_folder(common)) return common / kStoreFile;
    return user_folder() / kMachineFallbackFile;
}

void set_registry_folder(RegistryRoot root, const fs::path& folder) {
    std::lock_guard lock(g_folder_mutex);
    g_folder_override[root == RegistryRoot::LocalMachine ? 1 : 0] = folder;
}

std::string normalize_registry_path(std::string_view path) {
    std::string out;
    for (char c : path) {
        if (c == '/') c = '\\';
        // Drops a separator at the start or after another one; "/a//b/" becomes "a\b\", and the
        // loop below removes the last separator.
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

// ---- RegistryKey ---------------------------------------------------------------

RegistryKey::RegistryKey(std::string_view path, bool open_only, RegistryRoot root) : root_(root) {
    if (!path.empty()) Open(path, open_only, root);
}

RegistryKey::RegistryKey(RegistryRoot root, std::string_view path, bool open_only) : root_(root) {
    if (!path.empty()) Open(path, open_only, root);
}

// root_ and path_ are set before the checks and stay set when opening fails, so a later SetValue
// can try the same path again.
bool RegistryKey::Open(std::string_view path, bool open_only, RegistryRoot root) {
    Close();
    root_ = root;
    path_ = normalize_registry_path(path);
    // Brackets and line breaks would corrupt the "[section]" header line that the path becomes.
    if (path_.empty() || path_.find_first_of("[]\r\n") != std::string::npos) return false;
    if (open_only && !profile_has_section(path_, registry_file(root_))) return false;
    open_ = true;
    return true;
}

bool RegistryKey::Reopen(std::optional<RegistryRoot> root, std::optional<std::string_view> path, bool open_only) {
    Close();
    if (root) root_ = *root;
    // Without a path the key stays closed but keeps its old path_, which SetValue uses to open it
    // under the new root.
    if (!path) return true;
    return Open(*path, open_only, root_);
}

// Works from path_ even when this key is closed. A separator is added only between two non-empty
// parts, and only when relative does not bring its own: below "Software", both "7" and "\7" lead
// to "Software\7".
bool RegistryKey::OpenSubKey(std::string_view relative, RegistryKey& target, bool open_only) const {
    std::string full = path_;
    if (!full.empty() && !relative.empty() && relative.front() != '\\' && relative.front() != '/') full += '\\';
    full += relative;
    return target.Open(full, open_only, root_);
}

bool RegistryKey::Close() {
    open_ = false;
    return true;
}

// size is left alone when there is no value to report, and is otherwise set to the full size, on
// success and on too little room alike. data without size is refused, since the room is then
// unknown.
bool RegistryKey::QueryValue(std::string_view name, RegistryType* type, void* data, std::uint32_t* size) const {
    if (!open_ || !valid_name(name)) return false;
    const std::optional<std::string> raw = get_private_profile_raw(path_, stored_name(name), registry_file(root_));
    if (!raw) return false;
    const std::optional<Decoded> value = decode(*raw);
    if (!value) return false;
    if (type) *type = value->type;
    const auto needed = static_cast<std::uint32_t>(value->bytes.size());
    if (data) {
        if (!size || *size < needed) {
            if (size) *size = needed;
            return false;
        }
        if (needed) std::memcpy(data, value->bytes.data(), needed);
    }
    if (size) *size = needed;
    return true;
}

bool RegistryKey::SetValue(std::string_view name, RegistryType type, const void* data, std::uint32_t size) {
    // A key closed by Close, DeleteKey or Reopen still has its path and opens again here; one that
    // was never given a path fails.
    if (!open_ && (path_.empty() || !Open(path_, false, root_))) return false;
    if (!valid_name(name) || (size && !data)) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::string text;
    switch (type) {
    case RegistryType::String: {
        std::string_view s(reinterpret_cast<const char*>(bytes), size);
        s = s.substr(0, s.find('\0'));
        if (s.find_first_of("\r\n") != std::string_view::npos) return false;
        text = "\"" + std::string(s) + "\"";
        break;
    }
    case RegistryType::Dword: {
        if (size < 4) return false;
        // The last byte is cast before its shift because 0x80 or more moved up 24 bits does not
        // fit in a signed int.
        const std::uint32_t v = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
        // Reversed so the text reads as an ordinary number: bytes 2a 00 00 00 are stored as
        // 0000002a.
        const std::uint8_t be[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                    static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
        text = "dword:" + to_hex(be, 4);
        break;
    }
    case RegistryType::Binary: text = "hex:" + to_hex(bytes, size); break;
    default: return false;
    }
    const fs::path file = registry_file(root_);
    if (!create_directory_path(file.parent_path())) return false;
    return write_private_profile_string(path_, stored_name(name), text, file);
}

// size_out is written on failure too: with the needed size when the buffer is too small, or with
// the buffer's own size when no value was found.
bool RegistryKey::QueryValueInto(std::string_view name, void* buffer, std::uint32_t size,
                                 std::uint32_t* size_out) const {
    std::uint32_t room = size;
    const bool ok = QueryValue(name, nullptr, buffer, &room);
    if (size_out) *size_out = room;
    return ok;
}

bool RegistryKey::SetBinary(std::string_view name, const void* data, std::uint32_t size) {
    return SetValue(name, RegistryType::Binary, data, size);
}

std::optional<std::string> RegistryKey::QueryString(std::string_view name) const {
    RegistryType type = RegistryType::None;
    std::uint32_t size = 0;
    // First asks for type and size, then fetches. If the value grows between the two calls the
    // second one fails; if it shrinks, size is updated and the resize below follows it.
    if (!QueryValue(name, &type, nullptr, &size) || type != RegistryType::String) return std::nullopt;
    std::string text(size, '\0');
    if (!QueryValue(name, nullptr, text.data(), &size)) return std::nullopt;
    text.resize(size ? size - 1 : 0);
    return text;
}

std::optional<std::uint32_t> RegistryKey::QueryDword(std::string_view name) const {
    RegistryType type = RegistryType::None;
    std::uint8_t bytes[4] = {};
    std::uint32_t size = sizeof bytes;
    if (!QueryValue(name, &type, bytes, &size) || type != RegistryType::Dword || size != 4) return std::nullopt;
    return platform::load_le32(bytes);
}

std::optional<std::vector<std::uint8_t>> RegistryKey::QueryBinary(std::string_view name) const {
    RegistryType type = RegistryType::None;
    std::uint32_t size = 0;
    if (!QueryValue(name, &type, nullptr, &size) || type != RegistryType::Binary) return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    if (!QueryValue(name, nullptr, bytes.data(), &size)) return std::nullopt;
    return bytes;
}

RegistryType RegistryKey::QueryType(std::string_view name) const {
    RegistryType type = RegistryType::None;
    return QueryValue(name, &type, nullptr, nullptr) ? type : RegistryType::None;
}

bool RegistryKey::SetString(std::string_view name, std::string_view value) {
    const std::string text(value);
    return SetValue(name, RegistryType::String, text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
}

bool RegistryKey::SetDword(std::string_view name, std::uint32_t value) {
    std::uint8_t bytes[4];
    platform::store_le32(bytes, value);
    return SetValue(name, RegistryType::Dword, bytes, 4);
}

bool RegistryKey::SetBinary(std::string_view name, const std::vector<std::uint8_t>& value) {
    return SetValue(name, RegistryType::Binary, value.data(), static_cast<std::uint32_t>(value.size()));
}

bool RegistryKey::DeleteValue(std::string_view name) {
    if (!open_ || !valid_name(name)) return false;
    return write_private_profile_string(path_, stored_name(name), nullptr, registry_file(root_));
}

std::vector<std::string> RegistryKey::ValueNames() const {
    if (!open_) return {};
    std::vector<std::string> names = get_profile_key_names(path_, registry_file(root_));
    for (std::string& name : names)
        if (name == "@") name.clear();
    return names;
}

bool RegistryKey::DeleteKey() {
    if (!open_) return false;
    const bool ok = write_private_profile_string(path_, nullptr, nullptr, registry_file(root_));
    // Only the open flag falls; the path stays, so a later SetValue creates the key again. After a
    // failure the key remains open.
    if (ok) open_ = false;
    return ok;
}

}  // namespace platform
