/*
 * Moves a word cursor through the program text using only the virtual primitives. The selection
 * itself is the cursor: a move reads it, works out the selected word's number, finds the target
 * word's columns and selects them, so no position is stored here that could go stale. Searching
 * and restoring a position are built from single word steps and therefore stop where those stop.
 * The counting expects words separated by single blanks.
 */
#include "control/emulation/core/emul_word_editor.h"

namespace emul {

bool EmulWordEditor::SelectLine(int line) {
    const int length = static_cast<int>(LineText(line).size());
    Select({0, length, line, line});
    return true;
}

void EmulWordEditor::ReplaceLine(int line, const std::string& text) {
    SelectLine(line);
    ReplaceSelection(text);
}

// Line LineCount() is the empty one after the last line break. Filling it with text and a new
// break leaves an empty line at the end again, which GetLastLine depends on.
void EmulWordEditor::AppendLine(const std::string& text) {
    if (text.empty()) return;
    SelectLine(GetLastLine() + 1);
    ReplaceSelection(text + "\n");
}

// The scan runs one place past the text so that its end closes the last word as a blank would. In
// "G01 X1.5" word 2 starts at 4, after the blank at 3, and ends at 8. `start` is changed even when
// the word is not found.
bool EmulWordEditor::FindWord(int line, int word, int& start, int& end) const {
    const std::string text = LineText(line);
    if (text.empty()) return false;
    int counter = 1;
    start = 0;
    for (int pos = 0; pos <= static_cast<int>(text.size()); ++pos) {
        if (pos < static_cast<int>(text.size()) && text[pos] != ' ') continue;
        if (counter == word) {
            end = pos;
            return true;
        }
        start = pos + 1;
        ++counter;
    }
    return false;
}

int EmulWordEditor::CountWords(int line) const {
    const std::string text = LineText(line);
    if (text.empty()) return 0;
    int blanks = 0;
    for (char c : text) blanks += c == ' ';
    return blanks + 1;
}

// Counts the steps from a blank to a word left of the selection: in "G01 X1 Y2" a selection from
// column 4 passes one, giving index 2. `selection` is filled even when the result is 0;
// GetWordPosition uses its line.
int EmulWordEditor::GetSelectedWordIndex(WordSelection& selection) const {
    selection = Selection();
    if (selection.startColumn == selection.endColumn || selection.startLine != selection.endLine) return 0;
    const std::string text = LineText(selection.startLine);
    if (text.empty()) return 0;
    int index = 1;
    for (int i = 0; i < selection.startColumn && i + 1 < static_cast<int>(text.size()); ++i)
        index += text[i] == ' ' && text[i + 1] != ' ';
    return index;
}

bool EmulWordEditor::SelectWord(int line, int word) {
    int start = 0, end = 0;
    if (!FindWord(line, word, start, end)) return false;
    Select({start, end, line, line});
    return true;
}

int EmulWordEditor::GetWordPosition() const {
    WordSelection selection;
    int position = GetSelectedWordIndex(selection);
    for (int line = 1; line < selection.startLine; ++line) position += CountWords(line);
    return position;
}

// A failed step leaves the cursor on the last word reached.
bool EmulWordEditor::SelectWordAt(int position) {
    if (!SelectWord(1, 1)) return false;
    for (int i = 1; i < position; ++i)
        if (!MoveWord(true)) return false;
    return true;
}

bool EmulWordEditor::EndsBlock(int line) const {
    const std::string text = LineText(line);
    return !text.empty() && text.back() == ';';
}

// Stepping past a line's end lands on the first word of the next line, or going back on the last
// word of the previous one. An empty neighbour has no word to select, so the move fails there and
// the cursor stays.
bool EmulWordEditor::MoveWord(bool forward) {
    const int last = GetLastLine();
    WordSelection selection;
    const int word = GetSelectedWordIndex(selection);
    if (last < 1 || word < 1) return false;
    int line = selection.startLine;
    int target = word + (forward ? 1 : -1);
    if (target < 1) {
        if (line <= 1) return false;
        --line;
        target = CountWords(line);
    } else if (target > CountWords(line)) {
        // The end mark is reached only from a block that is complete.
        if (line >= last || (line == last - 1 && !EndsBlock(line))) return false;
        ++line;
        target = 1;
    }
    return SelectWord(line, target);
}

bool EmulWordEditor::MoveLine(bool down) {
    const int last = GetLastLine();
    WordSelection selection;
    const int word = GetSelectedWordIndex(selection);
    const int line = selection.startLine;
    const int target = line + (down ? 1 : -1);
    if (last < 1 || word < 1 || target < 1 || target > last) return false;
    if (down && line == last - 1 && !EndsBlock(line)) return false;
    // Up goes to the line's first word before it leaves the line.
    if (!down && word != 1) return SelectWord(line, 1);
    return SelectWord(target, 1);
}

// The search starts with the neighbouring word, not the selected one, and does not wrap round.
bool EmulWordEditor::FindText(const std::string& text, bool forward) {
    const int start = GetWordPosition();
    while (MoveWord(forward)) {
        const std::string word = SelectedText();
        if (word == text || (text.size() == 1 && !word.empty() && word[0] == text[0])) return true;
    }
    SelectWordAt(start);
    return false;
}

int fitted_font_height(int windowHeight, int rows) {
    if (rows <= 0) return 0;
    const double row = static_cast<double>(windowHeight) / rows;
    const double character = row - row / 6 - 0.5;
    return -static_cast<int>(character);
}

void EmulWordEditor::FitFontToRows(int rows) { SetFontHeight(fitted_font_height(WindowHeight(), rows)); }

}  // namespace emul
