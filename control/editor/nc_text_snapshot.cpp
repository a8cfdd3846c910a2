/*
 * Serves the lines of a fixed text by number, to several threads if need be. Line starts are
 * collected in starts_ as far as the highest line asked for, so later reads up to there are direct
 * lookups. The public readers take the mutex before they call StartOf, because a read may extend
 * that list.
 */
#include "control/editor/nc_text_snapshot.h"

#include <algorithm>
#include <cstring>

namespace {

// The position after the line break that starts at `at`.
std::size_t skip_break(const std::string& text, std::size_t at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return at + 2;
    return at + 1;
}

}  // namespace

int32_t count_lines(const std::string& text) {
    int32_t lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In "a\r\nb" the "\r" is passed over and the "\n" counted, which gives two lines.
        if (text[i] == '\n')
            ++lines;
        else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            ++lines;
    }
    return lines;
}

CTSLEdit::CTSLEdit(std::string text, int32_t lineCount) : text_(std::move(text)), lineCount_(std::max(lineCount, 1)) {
    starts_.reserve(static_cast<std::size_t>(lineCount_));
    starts_.push_back(0);
}

std::size_t CTSLEdit::EndOf(std::size_t start) const {
    const std::size_t end = text_.find_first_of("\r\n", start);
    return end == std::string::npos ? text_.size() : end;
}

// The caller must hold the mutex and pass a line of zero or more.
std::size_t CTSLEdit::StartOf(int32_t line) {
    while (static_cast<int32_t>(starts_.size()) <= line) {
        const std::size_t end = EndOf(starts_.back());
        if (end >= text_.size()) return text_.size();  // no more breaks
        starts_.push_back(skip_break(text_, end));
    }
    return starts_[static_cast<std::size_t>(line)];
}

int32_t CTSLEdit::LineIndex(int32_t line) { return line >= 0 && line < lineCount_ ? 0 : -1; }

// Line takes the mutex itself and it is not recursive, so it must not be held here.
int32_t CTSLEdit::LineLength(int32_t charIndex) { return static_cast<int32_t>(Line(charIndex).size()); }

int32_t CTSLEdit::GetLine(int32_t line, char* buffer, int32_t size) {
    if (line < 0 || line >= lineCount_ || size <= 0) return 0;
    std::lock_guard lock(mutex_);
    const std::size_t start = StartOf(line);
    if (start >= text_.size()) return 0;
    // A longer line is cut to `size` bytes. No terminating zero is written; the returned length
    // marks the end.
    const std::size_t length = std::min(EndOf(start) - start, static_cast<std::size_t>(size));
    std::memcpy(buffer, text_.data() + start, length);
    return static_cast<int32_t>(length);
}

std::string CTSLEdit::Line(int32_t line) {
    if (line < 0 || line >= lineCount_) return {};
    std::lock_guard lock(mutex_);
    const std::size_t start = StartOf(line);
    if (start >= text_.size()) return {};
    return text_.substr(start, EndOf(start) - start);
}

int32_t CTSLEdit::KnownStarts() {
    std::lock_guard lock(mutex_);
    return static_cast<int32_t>(starts_.size());
}
