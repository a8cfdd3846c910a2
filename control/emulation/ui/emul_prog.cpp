#include "control/emulation/ui/emul_prog.h"

#include <algorithm>

namespace emul {
namespace {

QColor to_qcolor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

constexpr int kDefaultCharacterHeight = 21;

}  // namespace

CEmulProg::CEmulProg(QWidget* parent) : CLEdit(parent) {
    setMarginWidth(0, 0);
    setMarginWidth(1, 0);
    setCaretWidth(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    SetLocked(true);
    ApplyFont(GetDefaultFont());
}

// The editor control sizes its text in points: a font given in pixels is
// handed over at the same size in points of this screen.
void CEmulProg::ApplyFont(const QFont& font) {
    QFont points = font;
    if (font.pixelSize() > 0) points.setPointSizeF(font.pixelSize() * 72.0 / std::max(1, logicalDpiY()));
    setFont(points);
}

QFont CEmulProg::GetDefaultFont() {
    QFont font;
    font.setFamilies({"Ariel", "Arial", "Liberation Sans", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kDefaultCharacterHeight);
    font.setWeight(QFont::Normal);
    return font;
}

int CEmulProg::LineCount() const { return CLEdit::LineCount(); }

std::string CEmulProg::LineText(int line) const {
    return line >= 1 && line <= LineCount() ? LineBytes(line - 1) : std::string();
}

WordSelection CEmulProg::Selection() const {
    const EditorSelection s = GetSelectionRecord();
    return {s.startColumn, s.endColumn, s.startLine, s.endLine};
}

void CEmulProg::Select(const WordSelection& s) {
    EditorSelection record;
    record.startColumn = static_cast<int16_t>(s.startColumn);
    record.endColumn = static_cast<int16_t>(s.endColumn);
    record.startLine = s.startLine;
    record.endLine = s.endLine;
    SetSelectionRecord(record);
}

std::string CEmulProg::SelectedText() const { return SelectedBytes(); }

// The screen edits a control the operator cannot type into: the lock is
// lifted only for the screen's own change.
void CEmulProg::ReplaceSelection(const std::string& text) {
    SetLocked(false);
    CLEdit::ReplaceSelection(text);
    SetLocked(true);
}

void CEmulProg::ClearAll() { SetAllBytes({}); }

void CEmulProg::ClearSelection() { ReplaceSelection({}); }

void CEmulProg::SetFontHeight(int height) {
    if (!m_bFontSet) m_font = GetDefaultFont();
    m_font.setPixelSize(height < 0 ? -height : std::max(1, height));
    m_bFontSet = true;
    ApplyFont(m_font);
}

void CEmulProg::SetColours(Colour back, Colour fore, Colour selectedBack, Colour selectedFore) {
    setPaper(to_qcolor(back));
    setColor(to_qcolor(fore));
    setSelectionBackgroundColor(to_qcolor(selectedBack));
    setSelectionForegroundColor(to_qcolor(selectedFore));
    setMarginsBackgroundColor(to_qcolor(back));
}

}  // namespace emul
