/*
 * Keeps a text, its selection and an index of line starts. Edits only mark the index stale, and
 * the next line query rebuilds it, so even const queries may write to it. Every change to the text
 * must clear that mark, or line positions would be those of the old text.
 */
#include "control/kernel/parse/edit_buffer.h"

#include <algorithm>
#include <cstring>

void EditBuffer::IndexLines() const {
    if (indexed_) return;
    starts_.clear();
    starts_.push_back(0);
    for (std::size_t at = text_.find('\n'); at != std::string::npos; at = text_.find('\n', at + 1))
        starts_.push_back(static_cast<int32_t>(at + 1));
    indexed_ = true;
}

int32_t EditBuffer::LineCount() const {
    IndexLines();
    return static_cast<int32_t>(starts_.size());
}

int32_t EditBuffer::LineIndex(int32_t line) const {
    IndexLines();
    if (line < 0 || line >= static_cast<int32_t>(starts_.size())) return -1;
    return starts_[static_cast<std::size_t>(line)];
}

int32_t EditBuffer::LineOf(int32_t charIndex) const {
    IndexLines();
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), std::max(charIndex, 0));
    return static_cast<int32_t>(after - starts_.begin()) - 1;
}

int32_t EditBuffer::LineLength(int32_t charIndex) const {
    const int32_t line = LineOf(std::min(charIndex, Size()));
    const int32_t start = starts_[static_cast<std::size_t>(line)];
    if (line + 1 >= static_cast<int32_t>(starts_.size())) return Size() - start;
    // For "ab\r\ncd" the next line starts at 4, so the end moves from 3 to 2 and the length is 2.
    int32_t end = starts_[static_cast<std::size_t>(line) + 1] - 1;  // at the '\n'
    if (end > start && text_[static_cast<std::size_t>(end) - 1] == '\r') --end;
    return end - start;
}

int32_t EditBuffer::GetLine(int32_t line, char* buffer, int32_t size) const {
    const int32_t start = LineIndex(line);
    if (start < 0 || size <= 0 || !buffer) return 0;
    const int32_t count = std::min(LineLength(start), size);
    std::memcpy(buffer, text_.data() + start, static_cast<std::size_t>(count));
    return count;
}

void EditBuffer::SetSel(int32_t start, int32_t end) {
    if (start < 0) {
        selStart_ = selEnd_;
        return;
    }
    // Clamping and ordering keep both ends inside the text, which ReplaceSel relies on.
    if (end < 0 || end > Size()) end = Size();
    start = std::min(start, Size());
    selStart_ = std::min(start, end);
    selEnd_ = std::max(start, end);
}

void EditBuffer::ReplaceSel(std::string_view text) {
    text_.replace(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selEnd_ - selStart_), text);
    selStart_ = selEnd_ = selStart_ + static_cast<int32_t>(text.size());
    indexed_ = false;
}

void EditBuffer::SetText(std::string_view text) {
    text_.assign(text);
    selStart_ = selEnd_ = 0;
    indexed_ = false;
}
