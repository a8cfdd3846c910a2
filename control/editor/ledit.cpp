#include "control/editor/ledit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <algorithm>

#include "control/editor/nc_environment.h"

namespace {

using Base = QsciScintillaBase;

bool valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || (extra == 1 && c < 0xC2)) return false;
        if (i + static_cast<std::size_t>(extra) >= bytes.size()) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

int eol_mode_of(std::string_view bytes) {
    const std::size_t at = bytes.find_first_of("\r\n");
    if (at == std::string_view::npos) return Base::SC_EOL_CRLF;
    if (bytes[at] == '\n') return Base::SC_EOL_LF;
    return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? Base::SC_EOL_CRLF : Base::SC_EOL_CR;
}

// Selection records count columns in bytes from the line's start, as the
// run reports an error column; the editor's own indexes count characters,
// which differ on lines with multi-byte text.
struct RecordPoint {
    int32_t line;  // from 1
    int16_t column;
};

RecordPoint record_point(QsciScintillaBase& editor, long position) {
    const long line = editor.SendScintilla(Base::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long start = editor.SendScintilla(Base::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return {static_cast<int32_t>(line) + 1, static_cast<int16_t>(std::min(position - start, 32767L))};
}

// A column past the line's end stays on the line (never reaches into the next
// one); one inside a multi-byte character goes to that character's start.
long text_position(QsciScintillaBase& editor, int32_t line, int column) {
    const long lastLine = std::max(editor.SendScintilla(Base::SCI_GETLINECOUNT) - 1, 0L);
    const auto index = static_cast<unsigned long>(std::clamp<long>(line - 1L, 0L, lastLine));
    const long start = editor.SendScintilla(Base::SCI_POSITIONFROMLINE, index);
    const long end = editor.SendScintilla(Base::SCI_GETLINEENDPOSITION, index);
    long position = std::clamp<long>(start + column, start, end);
    const bool utf8 = editor.SendScintilla(Base::SCI_GETCODEPAGE) == Base::SC_CP_UTF8;
    auto trail_byte = [&](long at) {
        return (editor.SendScintilla(Base::SCI_GETCHARAT, static_cast<unsigned long>(at)) & 0xC0) == 0x80;
    };
    while (utf8 && position > start && position < end && trail_byte(position)) --position;
    return position;
}

// QScintilla's own accessible object turns the caret and every change into a
// character offset from the start of the text, counted character by
// character: in a half-million-line program that is tens of milliseconds per
// keystroke and per repaint after it. Qt creates that object as soon as the
// editor is shown, whether or not an assistive tool listens. The editor is
// therefore described as a plain editable widget (role, name, state, focus),
// which costs nothing per keystroke.
QAccessibleInterface* editor_accessible(const QString&, QObject* object) {
    if (auto* editor = qobject_cast<CLEdit*>(object)) return new QAccessibleWidget(editor, QAccessible::EditableText);
    return nullptr;
}

void install_editor_accessible() {
    static const bool installed = [] {
        QAccessible::installFactory(editor_accessible);
        return true;
    }();
    (void)installed;
}

}  // namespace

CLEdit::CLEdit(QWidget* parent) : QsciScintilla(parent) {
    install_editor_accessible();
    setEolMode(EolWindows);
    setWrapMode(WrapNone);
    setUtf8(true);
    // Large programs: no layout of lines that are not shown.
    SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    // Only the notices before a change: the ones after it make the Qt layer
    // count the characters from the start of the text up to the change, which
    // costs tens of milliseconds per keystroke deep inside a large program.
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &CLEdit::OnModified);
}

void CLEdit::OnModified() {
    if (!loading_) emit TextEdited();
}

bool CLEdit::CanHold(const QString& text) const {
    return isUtf8() || std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

bool CLEdit::RefuseUnheld(const QString& text) {
    if (CanHold(text)) return false;
    QApplication::beep();
    nc_status_text("This program's character set cannot hold the text: nothing was inserted");
    return true;
}

void CLEdit::keyPressEvent(QKeyEvent* event) {
    const bool pasting = event->matches(QKeySequence::Paste);
    if (!isReadOnly() && RefuseUnheld(pasting ? QApplication::clipboard()->text() : event->text())) return;
    QsciScintilla::keyPressEvent(event);
}

void CLEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!isReadOnly() && RefuseUnheld(event->commitString())) return;
    QsciScintilla::inputMethodEvent(event);
}

// Also asked while dragging over the editor: refused quietly there.
bool CLEdit::canInsertFromMimeData(const QMimeData* source) const {
    return QsciScintilla::canInsertFromMimeData(source) && CanHold(source->text());
}

void CLEdit::SetAllBytes(std::string_view bytes) {
    loading_ = true;
    const bool locked = isReadOnly();
    setReadOnly(false);
    setUtf8(valid_utf8(bytes));
    SendScintilla(SCI_SETEOLMODE, eol_mode_of(bytes));
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_GOTOPOS, 0L);
    setReadOnly(locked);
    SetChangeState(false);
    loading_ = false;
}

std::string CLEdit::AllBytes() const {
    auto* self = const_cast<CLEdit*>(this);
    const long length = self->SendScintilla(SCI_GETLENGTH);
    const auto* text = reinterpret_cast<const char*>(self->SendScintilla(SCI_GETCHARACTERPOINTER));
    return text ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

int32_t CLEdit::TextLength() const {
    return static_cast<int32_t>(const_cast<CLEdit*>(this)->SendScintilla(SCI_GETLENGTH));
}

bool CLEdit::IsUtf8() const { return isUtf8(); }

std::string CLEdit::LineEnd() const {
    switch (const_cast<CLEdit*>(this)->SendScintilla(SCI_GETEOLMODE)) {
    case SC_EOL_LF: return "\n";
    case SC_EOL_CR: return "\r";
    default: return "\r\n";
    }
}

int32_t CLEdit::LineCount() const { return static_cast<int32_t>(lines()); }

std::string CLEdit::LineBytes(int32_t line) const {
    auto* self = const_cast<CLEdit*>(this);
    if (line < 0 || line >= LineCount()) return {};
    const long start = self->SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = self->SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    const auto* text = reinterpret_cast<const char*>(
        self->SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    return text ? std::string(text, static_cast<std::size_t>(end - start)) : std::string();
}

EditorSelection CLEdit::GetSelectionRecord() const {
    auto* self = const_cast<CLEdit*>(this);
    // The start is where the selection was begun (the anchor), the end is the caret.
    const RecordPoint from = record_point(*self, self->SendScintilla(SCI_GETANCHOR));
    const RecordPoint to = record_point(*self, self->SendScintilla(SCI_GETCURRENTPOS));
    return {from.column, to.column, from.line, to.line};
}

void CLEdit::SetSelectionRecord(const EditorSelection& s) {
    const long anchor = text_position(*this, s.startLine, s.startColumn);
    const long caret = text_position(*this, s.endLine, s.endColumn);
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
}

std::string CLEdit::SelectedBytes() const {
    auto* self = const_cast<CLEdit*>(this);
    const long from = self->SendScintilla(SCI_GETSELECTIONSTART);
    const long to = self->SendScintilla(SCI_GETSELECTIONEND);
    const auto* text = reinterpret_cast<const char*>(
        self->SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    return text ? std::string(text, static_cast<std::size_t>(to - from)) : std::string();
}

void CLEdit::ReplaceSelection(std::string_view bytes) { SendScintilla(SCI_REPLACESEL, std::string(bytes).c_str()); }

int32_t CLEdit::FirstVisibleLine() const {
    return static_cast<int32_t>(const_cast<CLEdit*>(this)->SendScintilla(SCI_GETFIRSTVISIBLELINE));
}

void CLEdit::SetFirstVisibleLine(int32_t line) { setFirstVisibleLine(std::max(line, 0)); }

bool CLEdit::ChangeState() const { return forcedChange_ || isModified(); }

void CLEdit::SetChangeState(bool changed) {
    forcedChange_ = changed;
    if (!changed) setModified(false);
}

void CLEdit::SetLocked(bool on) { setReadOnly(on); }

bool CLEdit::CanDo(int command) const {
    const bool editable = !isReadOnly();
    switch (command) {
    case kCmdUndo: return editable && isUndoAvailable();
    case kCmdRedo: return editable && isRedoAvailable();
    case kCmdCut:
    case kCmdClear: return editable && hasSelectedText();
    case kCmdCopy: return hasSelectedText();
    case kCmdPaste: return editable && !QApplication::clipboard()->text().isEmpty();
    case kCmdClearAll: return editable && TextLength() > 0;
    case kCmdSelectAll:
    case kCmdFind:
    case kCmdRepeat: return TextLength() > 0;
    case kCmdReplace: return editable && TextLength() > 0;
    default: return false;
    }
}

void CLEdit::Do(int command) {
    if (!CanDo(command)) return;
    switch (command) {
    case kCmdUndo: undo(); break;
    case kCmdRedo: redo(); break;
    case kCmdCut: cut(); break;
    case kCmdCopy: copy(); break;
    case kCmdPaste:
        if (!RefuseUnheld(QApplication::clipboard()->text())) paste();
        break;
    case kCmdClear: removeSelectedText(); break;
    case kCmdClearAll: SendScintilla(SCI_CLEARALL); break;
    case kCmdSelectAll: selectAll(true); break;
    default: break;  // find and replace are the view's dialogs
    }
}
