/*
 * Wraps the profile functions in an object that remembers a file and a current section, and
 * converts between the text of an entry and bool, integer, floating-point and three-number values.
 * Typed reads go through GetString and typed writes through WriteString, so both use the same
 * path. The Cur forms fill in the section last chosen with SetSection.
 */
#include "platform/profile/profile_file.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

std::string to_string(ProfileText text) { return std::string(text.view()); }

}  // namespace

ProfileFile::ProfileFile(ProfileText path, ProfileText section) {
    SetPath(path);
    if (!section.is_null()) SetSection(section);
}

// Sets path_ and fs_path_ together; the reads and writes here use fs_path_, so neither should be
// changed alone.
void ProfileFile::SetPath(ProfileText path) {
    path_ = path.is_null() ? std::string() : to_string(path);
    fs_path_ = path_;
}

// The first non-empty name set becomes the default, and later names do not replace it. After "A"
// then "B", a null name returns to "A".
void ProfileFile::SetSection(ProfileText name) {
    if (name.is_null()) {
        section_ = default_section_;
        return;
    }
    section_ = to_string(name);
    if (default_section_.empty()) default_section_ = section_;
}

std::string ProfileFile::GetString(ProfileText section, ProfileText key, ProfileText default_value) const {
    if (default_value.is_null()) default_value = "";
    return get_private_profile_string(section, key, default_value, fs_path_, kProfileBufferSize);
}

bool ProfileFile::GetBool(ProfileText section, ProfileText key, bool default_value) const {
    // The default goes in as "Y" or "N", so a missing key takes the same switch as a stored value.
    // An empty text therefore comes from an entry that is present but empty.
    const std::string text = GetString(section, key, default_value ? "Y" : "N");
    if (text.empty()) return default_value;
    // The first character decides for the listed cases, so "yes" and "True" are true; "25" reaches
    // atoi and is true as non-zero. The cast is needed because toupper is undefined for negative
    // char values.
    switch (std::toupper(static_cast<unsigned char>(text[0]))) {
    case '0':
    case 'F':
    case 'N': return false;
    case '1':
    case 'T':
    case 'Y': return true;
    default: return std::atoi(text.c_str()) != 0;
    }
}

long ProfileFile::GetLong(ProfileText section, ProfileText key, long default_value) const {
    // A null name would make GetString return a list of names instead of a value, so the numeric
    // getters stop here.
    if (section.is_null() || key.is_null()) return default_value;
    return scan_long(GetString(section, key, "")).value_or(default_value);
}

int ProfileFile::GetInt(ProfileText section, ProfileText key, int default_value) const {
    if (section.is_null() || key.is_null()) return default_value;
    const std::optional<long> value = scan_long(GetString(section, key, ""));
    return value ? static_cast<int>(*value) : default_value;  // 32-bit cut, as on Windows
}

double ProfileFile::GetDouble(ProfileText section, ProfileText key, double default_value) const {
    if (section.is_null() || key.is_null()) return default_value;
    return scan_double(GetString(section, key, "")).value_or(default_value);
}

bool ProfileFile::GetVec3(ProfileText section, ProfileText key, double* out, const double* default_value) const {
    // Read into a local array so that out is never left half filled: either all three numbers are
    // taken, or all three come from the default, or zero when that is null. The default may be out
    // itself, which then keeps its contents.
    double read[3] = {0.0, 0.0, 0.0};
    if (!section.is_null() && !key.is_null() && scan_doubles(GetString(section, key, ""), ',', read, 3) == 3) {
        for (int i = 0; i < 3; ++i) out[i] = read[i];
        return true;
    }
    for (int i = 0; i < 3; ++i) out[i] = default_value ? default_value[i] : 0.0;
    return false;
}

bool ProfileFile::WriteString(ProfileText section, ProfileText key, ProfileText text) const {
    // write_private_profile_string clears a read-only attribute once and
    // writes again when the first write fails.
    return write_private_profile_string(section, key, text, fs_path_);
}

bool ProfileFile::WriteInt(ProfileText section, ProfileText key, long value) const {
    // The temporary string lives until the call returns, which is long enough for the view
    // ProfileText holds.
    return WriteString(section, key, format_long(value));
}

bool ProfileFile::WriteDouble(ProfileText section, ProfileText key, double value) const {
    return WriteString(section, key, format_g(value));
}

bool ProfileFile::WriteHex(ProfileText section, ProfileText key, long value) const {
    char text[32];
    // Where long has 64 bits, -1 would print as sixteen f digits; cutting negatives that fit in 32
    // bits gives 0xffffffff. Other values keep their full width, so 255 gives 0xff.
    const bool fits_32_bits = value < 0 && value >= INT32_MIN;
    const unsigned long pattern =
        fits_32_bits ? static_cast<uint32_t>(static_cast<int32_t>(value)) : static_cast<unsigned long>(value);
    std::snprintf(text, sizeof text, "0x%lx", pattern);
    return WriteString(section, key, text);
}

std::string ProfileFile::GetStringCur(ProfileText key, ProfileText default_value) const {
    // section_ is a std::string and so never counts as null: even when empty it is looked up as a
    // name and does not ask for the list of sections.
    return GetString(section_, key, default_value);
}

int ProfileFile::GetIntCur(ProfileText key, int default_value) const { return GetInt(section_, key, default_value); }

bool ProfileFile::WriteIntCur(ProfileText key, long value) const { return WriteInt(section_, key, value); }

}  // namespace platform
