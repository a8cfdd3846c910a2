#pragma once
// Reading a production-line command as the host's printf-style patterns
// describe it: "%s" a word, "%d" a decimal integer, a blank any run of
// white space. Reading stops at the first field that does not convert; the
// count is the number of fields converted.

#include <string>
#include <string_view>
#include <vector>

namespace ko3d {

// Words, names and paths the line carries fit 259 characters.
inline constexpr std::size_t kCimWordLimit = 259;

struct CimFields {
    int count = 0;
    std::vector<int> numbers;        // the %d fields in order
    std::vector<std::string> words;  // the %s fields in order
    bool overlong = false;           // a %s field longer than kCimWordLimit
};

CimFields ScanCimLine(std::string_view text, std::string_view pattern);

}  // namespace ko3d
