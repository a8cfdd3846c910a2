// platform/profile: ProfileFile, one INI file with a current section.
// Every call reads or writes the file through the private-profile
// functions of profile.h, so their rules apply: section and key names without
// case, first match wins, values trimmed, missing file/section/key gives the
// default, writes atomic and keeping every other line, CR LF kept (see
// profile.h for line ends).
//
// Section and key arguments are ProfileText: a C text, std::string,
// std::string_view or nullptr. A null section or key has the listing meaning
// in GetString (NUL-separated names with the terminating extra NUL kept) and
// the deleting meaning in WriteString (null key deletes the section, null
// text deletes the key).
//
// A ProfileFile holds only texts; it is a value type and not synchronised:
// one owner, or a lock around it. The files themselves may be shared.
#pragma once

#include <filesystem>
#include <string>

#include "platform/profile/profile.h"
#include "platform/profile/text_convert.h"

namespace platform {

class ProfileFile {
public:
    ProfileFile() = default;
    // Sets the path (null = empty) and the section (as SetSection with a
    // name; a null section leaves both current and default section empty).
    explicit ProfileFile(ProfileText path, ProfileText section = nullptr);

    // Null empties the path.
    void SetPath(ProfileText path);
    // Name given: it becomes current, and also the default when the default is
    // still empty. Null: the default section becomes current.
    void SetSection(ProfileText name = nullptr);

    const std::string& GetPath() const noexcept { return path_; }
    const std::string& GetSection() const noexcept { return section_; }
    const std::string& GetDefaultSection() const noexcept { return default_section_; }

    // The value read into a 4096-character buffer (at most 4095 characters
    // kept). A null default counts as "". With a null section or key: the
    // NUL-separated list of section or key names, terminating NUL included
    // (see get_private_profile_string).
    std::string GetString(ProfileText section, ProfileText key, ProfileText default_value = nullptr) const;

    // Read with the default "Y" or "N"; empty -> the default; else by the first
    // character, upper-cased: '0' 'F' 'N' -> false; '1' 'T' 'Y' -> true; any
    // other -> the text's decimal value (atoi) is nonzero.
    bool GetBool(ProfileText section, ProfileText key, bool default_value) const;

    // The text converted with "%li" (decimal, "0x" hexadecimal, leading 0
    // octal); the default when the entry is missing or does not start with a
    // number. long is 64 bits here (32 on Windows): texts beyond 32 bits keep
    // their value; GetInt cuts to 32 bits as the Windows program did.
    long GetLong(ProfileText section, ProfileText key, long default_value) const;
    int GetInt(ProfileText section, ProfileText key, int default_value) const;

    // "%lf"; the default when that fails.
    double GetDouble(ProfileText section, ProfileText key, double default_value) const;

    // "%lf,%lf,%lf": true when three numbers were read. Otherwise `out` becomes
    // the default vector, or three zeros when `default_value` is null, and the
    // result is false. `out` has room for three doubles.
    bool GetVec3(ProfileText section, ProfileText key, double* out, const double* default_value = nullptr) const;

    // Writes; when the write fails, clears the file's read-only attribute and
    // writes once more. True on success.
    bool WriteString(ProfileText section, ProfileText key, ProfileText text) const;
    // "%ld", then WriteString.
    bool WriteInt(ProfileText section, ProfileText key, long value) const;
    // "%g", then WriteString.
    bool WriteDouble(ProfileText section, ProfileText key, double value) const;
    // "0x%lx", then WriteString. A negative value within 32 bits is written
    // as its 32-bit pattern, as the Windows program (32-bit long) wrote it.
    bool WriteHex(ProfileText section, ProfileText key, long value) const;

    // The same in the current section.
    std::string GetStringCur(ProfileText key, ProfileText default_value = nullptr) const;
    int GetIntCur(ProfileText key, int default_value) const;
    bool WriteIntCur(ProfileText key, long value) const;

private:
    std::string path_;
    // The same path, made once: every read and write takes it, and a
    // start-up reads thousands of settings.
    std::filesystem::path fs_path_;
    std::string section_;
    std::string default_section_;
};

}  // namespace platform
