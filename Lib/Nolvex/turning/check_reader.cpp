// The checker's line reader: one seek per line to its own offset, so that
// jumps, returns and shape searches only move the offset and line number.
#include <cstring>

#include "Lib/Nolvex/image/program_file.h"
#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/char_classes.h"
#include "Lib/Nolvex/turning/program_reader.h"
#include "Lib/Nolvex/turning/program_lines.h"
#include "platform/files/files.h"

namespace nolvex::turning {

namespace {

// Sets the encoding from the byte-order mark and moves the offset past it. Without a mark the
// offset stays 0 and the file is read as single-byte. The file position left behind does not
// matter, since each line read seeks first.
void detect_encoding(CheckState& s) {
    unsigned char head[3] = {0, 0, 0};
    std::fseek(s.file, 0, SEEK_SET);
    const size_t got = std::fread(head, 1, 3, s.file);
    s.encoding = 0;
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        s.encoding = 1;
        s.offset = 2;
    } else if (got >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
        s.encoding = 2;
        s.offset = 2;
    } else if (got == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        s.encoding = 3;
        s.offset = 3;
    }
}

ProgramLine read_raw_line(CheckState& s, char* out) {
    std::fseek(s.file, s.offset, SEEK_SET);
    return ReadProgramLine(s.file, s.encoding, out);
}

// Removes the leading block-skip mark and cuts the block at a "/" outside
// brackets before any "=" (a division inside an expression stays).
void strip_block_skip(char* text) {
    if (text[0] == '/') {
        // "//" and "/2" lose both characters, a plain "/" just itself: "/2X5" becomes "X5" and
        // "/X5" also "X5".
        const size_t drop = (text[1] == '/' || (text[1] >= '1' && text[1] <= '9')) ? 2 : 1;
        std::memmove(text, text + drop, std::strlen(text + drop) + 1);
    }
    int level = 0;
    for (char* c = text; *c; ++c) {
        if (*c == '[')
            ++level;
        else if (*c == ']')
            --level;
        else if (*c == '=')
            return;
        else if (*c == '/' && level <= 0) {
            *c = 0;
            return;
        }
    }
}

void trim(char* text) {
    size_t start = 0;
    while (text[start] == ' ' || text[start] == '\t') ++start;
    std::memmove(text, text + start, std::strlen(text + start) + 1);
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '\t'))
        text[--n] = 0;
}

// A space between two digits becomes ";" so that the character rule refuses
// "X10 5"; other spaces and all tabs go.
void squeeze_spaces(char* text) {
    // Works in place: the write index never passes the read index.
    size_t w = 0;
    for (size_t r = 0; text[r]; ++r) {
        const char c = text[r];
        if (c == ' ') {
            if (r > 0 && is_digit(text[r - 1]) && is_digit(text[r + 1])) text[w++] = ';';
        } else if (c != '\t') {
            text[w++] = c;
        }
    }
    text[w] = 0;
}

// Removes parenthesised comments, nested ones included; 9 when they do not pair.
int strip_comments(char* text) {
    if (!std::strchr(text, '(') && !std::strchr(text, ')')) return 0;
    int code = 0;
    int level = 0;
    size_t w = 0;
    for (size_t r = 0; text[r]; ++r) {
        const char c = text[r];
        if (c == '(') {
            ++level;
        } else if (c == ')') {
            if (level == 0)
                code = kCheckParentheses;
            else
                --level;
        } else if (level == 0) {
            text[w++] = c;
        }
    }
    text[w] = 0;
    return level != 0 ? kCheckParentheses : code;
}

}  // namespace

std::FILE* OpenCheckFile(const char* path) {
    const auto found = platform::find_path_nocase(path);
    // Falls back on the path as given when the search finds no match.
    return OpenProgramFile(found ? found->c_str() : path);
}

void CloseCheckFile() {
    CheckState& s = checkState();
    if (s.file) std::fclose(s.file);
    // ReadCheckLine takes a null file as unreadable, and a second close then does nothing.
    s.file = nullptr;
}

// Needs a buffer of kTextSize bytes. The order matters: the ";" comment is cut before
// squeeze_spaces, whose own ";" would otherwise be taken for a comment start.
int NormaliseCheckLine(char* text) {
    text[kTextSize - 1] = 0;
    if (std::strlen(text) > 255) text[255] = 0;
    if (char* percent = std::strchr(text, '%')) std::memmove(percent, percent + 1, std::strlen(percent + 1) + 1);
    strip_block_skip(text);
    if (char* comment = std::strchr(text, ';')) *comment = 0;
    trim(text);
    squeeze_spaces(text);
    const int parentheses = strip_comments(text);
    // Runs after the comments are gone, so characters above 127 are accepted inside them. It also
    // takes precedence over a parentheses error.
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) & 0x80) return kCheckEightBit;
    if (parentheses) return parentheses;
    // 1 marks a line with nothing left on it. ReadCheckLine uses it to skip the line and does not
    // pass it on.
    return text[0] ? 0 : 1;
}

int ReadCheckLine(char* block) {
    CheckState& s = checkState();
    for (;;) {
        if (!s.file) return s.depth > 0 ? kCheckSubUnreadable : kCheckMainUnreadable;
        // The offset is 0 for a freshly opened file or after a jump back to the top, and the
        // byte-order mark must then be passed again.
        if (s.offset == 0) detect_encoding(s);
        const ProgramLine line = read_raw_line(s, block);
        if (line == ProgramLine::End) {
            s.endOfFile = true;
            if (s.depth > 0) return kCheckSubWithoutM99;
            std::strcpy(block, "M02");
            return 0;
        }
        // Must be saved before the offset moves on, as a WHILE on this line keeps it as its place
        // of return.
        s.lastPosition = s.offset;
        s.offset = std::ftell(s.file);
        // Blank lines and refused lines are counted too, which keeps the number in step with the
        // file.
        ++s.line;
        if (line == ProgramLine::TooLong) return kCheckTooLong;
        UpperCaseAscii(block);
        const int code = NormaliseCheckLine(block);
        if (code != 1) return code;
    }
}

}  // namespace nolvex::turning
