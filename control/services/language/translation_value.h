#pragma once
// The value syntax of a language-file entry.
//
// A comment begins at the first "//" or the first pair of backslashes; the
// value is cut there and the blanks and tabs before the cut go too. Then a
// backslash followed by n or N is a line break, a backslash followed by s or
// S two blanks (so a translation can begin or end with blanks, which the
// profile reader would trim). Any other backslash stays.

#include <string>
#include <string_view>

namespace shell {

std::string decode_translation(std::string_view value);

// Language-file keys are the English texts. A text that holds a line break
// is kept on one line of the file with the break written as backslash-n (a
// raw break would split the entry); the same encoding is used when looking
// the text up.
std::string encode_language_key(std::string_view text);

// Whether a text can be stored as a key at all: a key may not hold '=' and
// may not begin with '[' or ';' (the entry would read back as something else).
bool storable_language_key(std::string_view key);

}  // namespace shell
