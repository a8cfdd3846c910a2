#include "control/editor/ledit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <algorithm>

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
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (lineFrom < 0) {  // no selection: both ends at the caret
        getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
        indexTo = indexFrom;
    } else {
        // The caret is the selection's end as the operator made it.
        int caretLine = 0, caretIndex = 0;
        getCursorPosition(&caretLine, &caretIndex);
        if (caretLine == lineFrom && caretIndex == indexFrom) {
            std::swap(lineFrom, lineTo);
            std::swap(indexFrom, indexTo);
        }
    }
    auto column = [](int index) { return static_cast<int16_t>(std::min(index, 32767)); };
    return {column(indexFrom), column(indexTo), lineFrom + 1, lineTo + 1};
}

void CLEdit::SetSelectionRecord(const EditorSelection& s) {
    const int lastLine = std::max(LineCount() - 1, 0);
    auto clampLine = [&](int32_t line) { return std::clamp(line - 1, 0, lastLine); };
    auto clampIndex = [&](int line, int column) {
        return std::clamp(column, 0, lineLength(line) < 0 ? 0 : lineLength(line));
    };
    const int fromLine = clampLine(s.startLine), toLine = clampLine(s.endLine);
    setSelection(fromLine, clampIndex(fromLine, s.startColumn), toLine, clampIndex(toLine, s.endColumn));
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
    case kCmdPaste: paste(); break;
    case kCmdClear: removeSelectedText(); break;
    case kCmdClearAll: SendScintilla(SCI_CLEARALL); break;
    case kCmdSelectAll: selectAll(true); break;
    default: break;  // find and replace are the view's dialogs
    }
}
