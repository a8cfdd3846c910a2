#pragma once
// A source of program lines with selection and replacement. The kernel reads
// the NC program through one of these without knowing where the text lives:
// an in-memory line buffer (typed lines, generated lines, the empty
// default), a file on disk (headless runs), or a snapshot of an editor view.
//
// Character indices and line numbers are 0-based. Lines are separated by
// "\r\n" in buffers the program writes; a server never reports the line
// break as part of a line.

#include <cstdint>
#include <string_view>

class CTextServer {
public:
    virtual ~CTextServer() = default;

    virtual int32_t GetLineCount() = 0;
    // Character index of the line's start; -1 when the line does not exist.
    virtual int32_t LineIndex(int32_t line) = 0;
    // Length of the line that holds the character index.
    virtual int32_t LineLength(int32_t charIndex) = 0;
    // Copies at most `size` characters of the line, without a terminator;
    // returns the number copied (0 for a missing line).
    virtual int32_t GetLine(int32_t line, char* buffer, int32_t size) = 0;
    // Selects [start, end); end -1 means the end of the text.
    virtual void SetSel(int32_t start, int32_t end, bool noScroll) = 0;
    virtual void ReplaceSel(const char* text) = 0;

    // Selects the whole line (without its break); the negative index when
    // the line does not exist, else the line's character index.
    virtual int32_t SelectLine(int32_t line);
    // Replaces the line's text; nothing happens to a line that does not exist.
    virtual void ReplaceLine(int32_t line, const char* text);
    // Inserts the text at the start of the line; a negative line stands for
    // the line count, and a line beyond the text lands on the start of the
    // last line. Returns 1.
    virtual int32_t InsertLine(int32_t line, const char* text);
    virtual void ClearSel();
    // How many lines from `line` on hold none of the characters of `chars`,
    // as far as the server knows without handing out each line; 0 when it
    // cannot tell (the caller then reads the line itself).
    virtual int32_t LinesWithoutAny(int32_t line, const char* chars);
    // What GetLine would copy, seen in place when the server holds the text
    // itself; false when it does not (the caller then copies the line).
    virtual bool ViewLine(int32_t line, int32_t size, std::string_view& text);
};
