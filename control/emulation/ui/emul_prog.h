#pragma once
// The program text window inside the CRT pane: the application's editor
// control, never typed into by the operator (the pane creates it disabled),
// edited by the PROGRAM screen through the word model. It is drawn in the
// pane's colour scheme: normal text in colours 0/1, the selected word (the
// cursor) in 4/0.

#include <QFont>

#include "control/editor/ledit.h"
#include "control/emulation/core/emul_grid.h"
#include "control/emulation/core/emul_word_editor.h"

namespace emul {

class CEmulProg : public CLEdit, public EmulWordEditor {
    Q_OBJECT
public:
    explicit CEmulProg(QWidget* parent = nullptr);

    int LineCount() const override;
    std::string LineText(int line) const override;
    WordSelection Selection() const override;
    void Select(const WordSelection& selection) override;
    std::string SelectedText() const override;
    void ReplaceSelection(const std::string& text) override;
    void ClearAll() override;
    void ClearSelection() override;
    int WindowHeight() const override { return height(); }
    void SetFontHeight(int height) override;

    // The scheme's colours: background and text, selected background and text.
    void SetColours(Colour back, Colour fore, Colour selectedBack, Colour selectedFore);
    // "Ariel", variable pitch, Swiss; a sans-serif face where it is missing.
    static QFont GetDefaultFont();
    const QFont& CurrentFont() const { return m_font; }

private:
    void ApplyFont(const QFont& font);
    // The text position of a line's byte column, kept within the line.
    long BytePosition(int line, int column) const;
    void LineAndColumn(long position, int& line, int& column) const;

    QFont m_font;
    bool m_bFontSet = false;
};

}  // namespace emul
