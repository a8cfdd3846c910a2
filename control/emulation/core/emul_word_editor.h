#pragma once
// The program editor of the emulated control as the PROGRAM screen sees it:
// lines of blank-separated words with exactly one word selected as the
// cursor. The word model (FindWord, CountWords, MoveWord, MoveLine,
// FindText) is plain code over a few line and selection primitives, which
// the editor window (CEmulProg) and an in-memory editor provide. Lines are
// numbered from 1, words from 1 within their line; the text ends with an
// empty line after the last line break, so the last text line (the end
// mark "%") is the line count minus 1. Lines are read whole: nothing of a
// long line is cut.

#include <string>

namespace emul {

struct WordSelection {
    int startColumn = 0;
    int endColumn = 0;
    int startLine = 1;
    int endLine = 1;
};

class EmulWordEditor {
public:
    virtual ~EmulWordEditor() = default;

    // ---- primitives (the editor control's messages) ----
    virtual int LineCount() const = 0;
    virtual std::string LineText(int line) const = 0;
    virtual WordSelection Selection() const = 0;
    virtual void Select(const WordSelection& selection) = 0;
    virtual std::string SelectedText() const = 0;
    // Replaces the selection by the text (line breaks allowed).
    virtual void ReplaceSelection(const std::string& text) = 0;
    virtual void ClearAll() = 0;
    virtual void ClearSelection() = 0;
    // The window's height in pixels and the font's height (negative:
    // character height) set into it.
    virtual int WindowHeight() const = 0;
    virtual void SetFontHeight(int height) = 0;

    // ---- lines ----
    int GetLastLine() const { return LineCount() - 1; }
    int GetCaretLine() const { return Selection().startLine; }
    std::string GetLineText(int line) const { return LineText(line); }
    bool SelectLine(int line);
    void ReplaceLine(int line, const std::string& text);
    // Appends a line before the empty last line; an empty text adds none.
    void AppendLine(const std::string& text);

    // ---- words ----
    bool FindWord(int line, int word, int& start, int& end) const;
    int CountWords(int line) const;
    // 1.. of the selected word; 0 when nothing or more than a line is selected.
    int GetSelectedWordIndex(WordSelection& selection) const;
    bool SelectWord(int line, int word);
    // The selected word counted from word 1 of line 1.
    int GetWordPosition() const;
    // Selects the word `position` counted from word 1 of line 1 (the
    // cursor restored after the text was rebuilt); false past the end.
    bool SelectWordAt(int position);
    bool MoveWord(bool forward);
    bool MoveLine(bool down);
    // A one-letter text matches every word beginning with it, a longer
    // text only an equal word; a miss restores the starting word.
    bool FindText(const std::string& text, bool forward);
    // The character height for `rows` rows of the window.
    void FitFontToRows(int rows);

    static constexpr const char* kEndMark = "%";

private:
    bool EndsBlock(int line) const;
};

// The font height FitFontToRows sets for a window height and a row count.
int fitted_font_height(int windowHeight, int rows);

}  // namespace emul
