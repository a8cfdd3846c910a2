// The cleaning a program line goes through before the executor sees it.
#include <cstring>

#include "Lib/Nolvex/turning/program_reader.h"
#include "Lib/Nolvex/turning/char_classes.h"

namespace nolvex::turning {

namespace {

void erase_at(char* line, size_t at, size_t count = 1) {
    const size_t length = std::strlen(line);
    if (at >= length) return;
    if (at + count > length) count = length - at;
    // The count covers the terminator as well, and memmove is needed because the two ranges
    // overlap.
    std::memmove(line + at, line + at + count, length - at - count + 1);
}

void remove_first_percent(char* line) {
    if (char* p = std::strchr(line, '%')) erase_at(line, static_cast<size_t>(p - line));
}

void mark_top_bit_bytes(char* line) {
    for (char* c = line; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        // Must be tested before the top-bit check, which would turn 255 into a space and let the
        // bytes behind it through.
        if (byte == 255) {
            *c = 0;
            break;
        }
        if (byte & 0x80) *c = ' ';
    }
}

// Returns false when the whole line is skipped.
bool apply_block_skip(char* line, bool blockSkipOn) {
    if (line[0] == '/') {
        if (blockSkipOn) {
            line[0] = 0;
            return false;
        }
        erase_at(line, 0);
        // A skip number goes with its slash: with skipping off, "/2G0X5" becomes "G0X5".
        if (line[0] == '/' || (line[0] >= '1' && line[0] <= '9')) erase_at(line, 0);
    }
    // The depth never drops below 2, so a stray ']' cannot upset the count. A slash inside
    // brackets is a division and stays, as does one after '=', where the scan stops: "#1=#2/2" is
    // kept whole, "G0X5/Z2" ends at X5.
    int depth = 2;
    for (char* c = line; *c; ++c) {
        if (*c == '[')
            ++depth;
        else if (*c == ']' && depth > 2)
            --depth;
        else if (*c == '=')
            break;
        else if (*c == '/' && depth == 2) {
            *c = 0;
            break;
        }
    }
    return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '%'; }

void trim(char* line) {
    size_t start = 0;
    while (line[start] && is_blank(line[start])) ++start;
    erase_at(line, 0, start);
    size_t length = std::strlen(line);
    // Newline goes before carriage return, so a CR LF ending is removed whole before the trailing
    // blanks.
    if (length && line[length - 1] == '\n') line[--length] = 0;
    if (length && line[length - 1] == '\r') line[--length] = 0;
    while (length && is_blank(line[length - 1])) line[--length] = 0;
}

void remove_spaces(char* line) {
    char* out = line;
    for (char* c = line; *c; ++c) {
        if (static_cast<unsigned char>(*c) & 0x80) *c = ' ';
        if (*c != ' ' && *c != '\t') *out++ = *c;
    }
    *out = 0;
}

// Comments go only when all parentheses pair up; otherwise the line stays as it is. Nested ones go
// whole: "X1(A(B)C)Z2" becomes "X1Z2".
void remove_comments(char* line) {
    if (!std::strchr(line, '(') || !std::strchr(line, ')')) return;
    int depth = 0;
    for (const char* c = line; *c; ++c) {
        if (*c == '(')
            ++depth;
        else if (*c == ')' && --depth < 0)
            return;
    }
    if (depth != 0) return;
    char* out = line;
    for (const char* c = line; *c; ++c) {
        if (*c == '(')
            ++depth;
        else if (*c == ')')
            --depth;
        else if (depth == 0)
            *out++ = *c;
    }
    *out = 0;
}

// The letter test keeps "GOTO10" from counting as a program number, while "N5O1234" does count,
// since a digit stands before the O.
bool is_program_number_line(const char* line) {
    for (const char* c = line; *c; ++c)
        if (*c == 'O' && c[1] >= '0' && c[1] <= '9' && (c == line || !is_letter(c[-1]))) return true;
    return false;
}

}  // namespace

void UpperCaseAscii(char* text) {
    for (char* c = text; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
}

void CleanBlockLine(char* line, bool blockSkipOn) {
    mark_top_bit_bytes(line);
    remove_first_percent(line);
    if (!apply_block_skip(line, blockSkipOn)) return;
    remove_first_percent(line);
    if (char* semicolon = std::strchr(line, ';')) *semicolon = 0;
    trim(line);
    remove_spaces(line);
    remove_comments(line);
    // Last, so that an O number inside a removed comment cannot blank the line.
    if (is_program_number_line(line)) line[0] = 0;
}

}  // namespace nolvex::turning
