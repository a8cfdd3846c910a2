#pragma once
// A multi-line text with one selection: what the kernel keeps of a hidden
// edit control. Typed and generated NC lines are inserted into it and the
// run reads them back line by line.
//
// A line ends at "\n"; a "\r" just before it belongs to the line break. The
// text always has at least one line, the empty one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class EditBuffer {
public:
    int32_t LineCount() const;
    // Character index of the line's start; -1 when the line does not exist.
    int32_t LineIndex(int32_t line) const;
    // Length, without the break, of the line that holds the character index
    // (an index past the end counts as the last line).
    int32_t LineLength(int32_t charIndex) const;
    // Copies at most `size` characters of the line; no terminator is added.
    int32_t GetLine(int32_t line, char* buffer, int32_t size) const;

    // Selects [start, end): a negative start removes the selection (the
    // caret stays), a negative end reaches the end of the text.
    void SetSel(int32_t start, int32_t end);
    // Replaces the selection; the caret follows the inserted text.
    void ReplaceSel(std::string_view text);

    const std::string& Text() const { return text_; }
    void SetText(std::string_view text);
    int32_t SelectionStart() const { return selStart_; }
    int32_t SelectionEnd() const { return selEnd_; }

private:
    void IndexLines() const;
    int32_t LineOf(int32_t charIndex) const;
    int32_t Size() const { return static_cast<int32_t>(text_.size()); }

    std::string text_;
    int32_t selStart_ = 0;
    int32_t selEnd_ = 0;
    mutable std::vector<int32_t> starts_;  // filled on demand after every change
    mutable bool indexed_ = false;
};
