#pragma once
// Small shared helpers: paths, number and text checks, bounded C-string
// copies for fixed text records, and field readers of "name: value" files.
// File existence, folder creation and read-only handling are the platform's
// (platform/files/files.h); wrapping tick counts are platform/time's.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// Appends the separator when the path is empty or lacks one at its end.
// Inside the program the separator is '/', so "" gives "/".
std::string& add_trailing_backslash(std::string& path);

// The executable's folder with a trailing separator.
std::string get_program_folder();

// The file exists and can be opened for reading.
bool can_open_file(const std::string& path);

// "O" or "o" and exactly four decimal digits with a value 1..9999; else 0.
int parse_fanuc_program_name(std::string_view text);

// Every character a decimal digit (the empty text counts).
bool is_digits(std::string_view text);
// Digits with at most one '.' (the empty text counts).
bool is_unsigned_number(std::string_view text);
// An unsigned number, or a lone sign, or a sign and an unsigned number.
bool is_signed_number(std::string_view text);

// For texts with a decimal point: trailing '0's removed, then the point when
// it has become last ("1.500000" -> "1.5", "2.000000" -> "2").
std::string trim_trailing_zeros(std::string text);

// Copies `source` and returns the address of the copy's terminating NUL.
char* copy_text_end(char* destination, const char* source);
// The decimal text of `value`; returns the address of its NUL.
char* ltoa_end(char* destination, long value);
// Copies at most n characters and always terminates (destination has room
// for n + 1); a null source gives the empty text.
char* copy_text_n(char* destination, const char* source, std::size_t n);

// Without a double quote: the whole text; else the text between the first
// double quote and the next; empty when that is empty or unclosed.
std::string extract_quoted(std::string_view text);

// Reads one line (at most 126 characters are looked at) and returns the
// text after its first ':'; nullopt at the end of the file or without ':'.
std::optional<std::string> read_field_text(std::FILE* file);
// atof of read_field_text, 0 when there is none.
double read_field_double(std::FILE* file);
// strtol with the base taken from the prefix, 0 when there is none.
long read_field_long(std::FILE* file);

// A steady-clock counter value in milliseconds.
double counter_to_ms(long long counter);
