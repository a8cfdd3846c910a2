#include "control/emulation/ui/emul_prog.h"

#include <algorithm>

namespace emul {
namespace {

QColor to_qcolor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

constexpr int kDefaultCharacterHeight = 21;
constexpr int kLastColumn = 32767;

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

// The word model counts a line's columns in bytes, the editor control's line
// indexes count characters once the text is UTF-8: a program with an "Ü" or
// "Ø" in a comment would put the cursor beside its word, and ALTER would
// change the wrong text. The selection is therefore set and read as byte
// positions of the text, which agree with the word model in any encoding.
long CEmulProg::BytePosition(int line, int column) const {
    auto* self = const_cast<CEmulProg*>(this);
    const auto index = static_cast<unsigned long>(std::clamp(line, 1, std::max(LineCount(), 1)) - 1);
    const long start = self->SendScintilla(SCI_POSITIONFROMLINE, index);
    const long end = self->SendScintilla(SCI_GETLINEENDPOSITION, index);
    return start + std::clamp<long>(column, 0, end - start);
}

// The selection record's columns are 16-bit: a column beyond reads as the last one.
void CEmulProg::LineAndColumn(long position, int& line, int& column) const {
    auto* self = const_cast<CEmulProg*>(this);
    const long index = self->SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long start = self->SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(index));
    line = static_cast<int>(index) + 1;
    column = static_cast<int>(std::min<long>(position - start, kLastColumn));
}

// The start is where the selection was begun (the anchor), the end is the caret.
WordSelection CEmulProg::Selection() const {
    auto* self = const_cast<CEmulProg*>(this);
    WordSelection s;
    LineAndColumn(self->SendScintilla(SCI_GETANCHOR), s.startLine, s.startColumn);
    LineAndColumn(self->SendScintilla(SCI_GETCURRENTPOS), s.endLine, s.endColumn);
    return s;
}

void CEmulProg::Select(const WordSelection& s) {
    const long anchor = BytePosition(s.startLine, std::min(s.startColumn, kLastColumn));
    const long caret = BytePosition(s.endLine, std::min(s.endColumn, kLastColumn));
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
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
