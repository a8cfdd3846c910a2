#pragma once
// A file opened as a program that is not text (an image, an archive, a
// program of another machine's binary format) would show as pages of
// control-character badges: the editor asks first.

#include <string>
#include <string_view>

// True when the bytes hold a NUL, or when non-text bytes (control
// characters other than blanks and line ends, and bytes that are not part
// of UTF-8 text) are more than a small share of them.
bool bytes_look_binary(std::string_view bytes);

// Whether the start of the file looks binary (false when it cannot be read).
bool file_looks_binary(const std::string& path);

// Reads the start of the file and asks the operator whether to open a file
// that looks binary; true when it is text or the operator said Yes.
bool confirm_open_if_binary(const std::string& path);
