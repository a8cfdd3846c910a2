/*
 * Holds a text as lines and edits it by joining them with '\n', changing the joined string and
 * splitting it again. Selection positions, with lines from 1 and columns from 0, become offsets
 * into that string, so an edit may span lines. At least one line remains, even when the text is
 * empty.
 */
#include "control/emulation/core/emul_memory_editor.h"

#include <algorithm>

namespace emul {

std::string MemoryWordEditor::LineText(int line) const {
    return line >= 1 && line <= LineCount() ? lines_[line - 1] : std::string();
}

std::string MemoryWordEditor::Text() const {
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) text += '\n';
        text += lines_[i];
    }
    return text;
}

void MemoryWordEditor::SetText(const std::string& text) {
    lines_.assign(1, {});
    for (char c : text) {
        if (c == '\n')
            lines_.emplace_back();
        else
            lines_.back() += c;
    }
}

std::size_t MemoryWordEditor::Offset(const std::string& text, int line, int column) const {
    std::size_t offset = 0;
    for (int l = 1; l < line && l <= LineCount(); ++l) offset += lines_[l - 1].size() + 1;
    const int length = static_cast<int>(LineText(line).size());
    offset += static_cast<std::size_t>(std::clamp(column, 0, length));
    return std::min(offset, text.size());
}

std::string MemoryWordEditor::SelectedText() const {
    const std::string text = Text();
    const std::size_t from = Offset(text, selection_.startLine, selection_.startColumn);
    const std::size_t to = Offset(text, selection_.endLine, selection_.endColumn);
    return to > from ? text.substr(from, to - from) : std::string();
}

void MemoryWordEditor::ReplaceSelection(const std::string& replacement) {
    std::string text = Text();
    const std::size_t from = Offset(text, selection_.startLine, selection_.startColumn);
    // A selection whose end lies before its start counts as empty, so the replacement is inserted
    // at the start.
    const std::size_t to = std::max(from, Offset(text, selection_.endLine, selection_.endColumn));
    text.replace(from, to - from, replacement);
    SetText(text);
    // The caret after the inserted text, as the control leaves it.
    int line = 1, column = 0;
    for (std::size_t i = 0; i < from + replacement.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    // Both ends coincide, leaving an empty selection.
    selection_ = {column, column, line, line};
}

void MemoryWordEditor::ClearAll() {
    lines_.assign(1, {});
    selection_ = {};
}

}  // namespace emul
