#pragma once
// Names inside a package descriptor (".MCI"): which sections are options,
// which keys are actions, which model and serial numbers may name folders.

#include <string>
#include <string_view>

namespace kitwright {

// The descriptor version a template must carry.
constexpr long kDescriptorVersion = 0x300;

// True when the name, without case, is `prefix` followed by a decimal digit
// (anything after the number is ignored: "OPTION3b" counts).
bool is_numbered_name(std::string_view name, std::string_view prefix);
inline bool is_option_section(std::string_view name) { return is_numbered_name(name, "OPTION"); }
inline bool is_action_key(std::string_view name) { return is_numbered_name(name, "ACTION"); }

// A model or serial number becomes one folder name level: not empty, not "."
// or "..", and free of path separators, control characters and the
// characters Windows refuses in names (< > : " | ? *).
bool is_valid_config_name(std::string_view name);

// A package-relative file name an action may name: relative, no ".." level,
// no drive. Subfolders ("Options\A.opt" or "Options/A.opt") are allowed.
bool is_safe_relative_name(std::string_view name);

// [MCI] Version read as "%li"; 0 when missing or unreadable.
long read_descriptor_version(const std::string& path);

std::string to_upper_ascii(std::string_view text);

// "Action" and 3 give "Action3": the numbered keys and sections of both files.
std::string numbered_name(std::string_view prefix, std::size_t number);

}  // namespace kitwright
