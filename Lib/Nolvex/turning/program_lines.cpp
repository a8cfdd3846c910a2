#include "Lib/Nolvex/turning/program_lines.h"

#include <cstring>

#include "Lib/Nolvex/turning/interp_records.h"
#include "Lib/Nolvex/turning/utf16_lines.h"

namespace nolvex::turning {

namespace {

constexpr size_t kLongestLine = kTextSize - 1;

// The length of `text` without a trailing "\n", "\r\n" or "\r".
size_t without_line_end(const char* text, size_t length) {
    if (length > 0 && text[length - 1] == '\n') --length;
    if (length > 0 && text[length - 1] == '\r') --length;
    return length;
}

// Room for the longest line, its line end and one byte more, so that a line
// over the limit shows as one.
constexpr size_t kReadRoom = kLongestLine + 4;

}  // namespace

ProgramLine ReadProgramLine(std::FILE* file, int encoding, char* out) {
    out[0] = 0;
    // A UTF-16 line of 511 units may need two bytes a character.
    char line[4 * kTextSize];
    size_t length = 0;
    if (encoding == 1 || encoding == 2) {
        if (!ReadUtf16Line(file, encoding == 2, line, sizeof line)) return ProgramLine::End;
    } else if (!std::fgets(line, kReadRoom, file)) {
        return ProgramLine::End;
    }
    // A line cut by the read is longer than the room, so over the limit too.
    length = without_line_end(line, std::strlen(line));
    if (length > kLongestLine) return ProgramLine::TooLong;
    std::memcpy(out, line, length);
    out[length] = 0;
    return ProgramLine::Read;
}

}  // namespace nolvex::turning
