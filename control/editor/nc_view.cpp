/*
 * Joins the editor control to the NC lexer and adds the lock, the program menu and a few commands
 * on the text. Setting the lock switches both the control and the view's own flag, which key
 * presses, the menu and line deletion consult. Positions pass through the control's selection
 * record, whose lines count from 1, while the caret methods count from 0. Colour changes arrive as
 * a window message and are taken over by the lexer, and a run gets a copy of the text instead of
 * the live editor.
 */
#include "control/editor/nc_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QStatusTipEvent>
#include <QMenu>
#include <QPalette>
#include <QWheelEvent>
#include <cstdio>

#include "control/kernel/parse/expression.h"
#include "control/editor/nc_lexer.h"
#include "control/services/language/translate.h"
#include "control/editor/nc_text_snapshot.h"
#include "ui/messages/window_message.h"

// The lexer is a child of the view, so Qt deletes it with the view. It has to exist before
// SetEditorFont and SetNormalColors are called below.
CNCLEditView::CNCLEditView(QWidget* parent) : CLEdit(parent), lexer_(new NCLexer(this)) {
    normalPaper_ = palette().color(QPalette::Base);
    lexer_->SetNormalColors(palette().color(QPalette::Text), normalPaper_);
    QFont font("Monospace");
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    SetEditorFont(font);
    setLexer(lexer_);
    setSelectionBackgroundColor(palette().color(QPalette::Highlight));
    setSelectionForegroundColor(palette().color(QPalette::HighlightedText));
    setMarginLineNumbers(0, true);
    // The string sets the width of the line number margin: room for seven digits in the margin's
    // font.
    setMarginWidth(0, "0000000");
    setCaretLineVisible(false);
    setUtf8(true);
}

// The margin gets the same font as the text, so line numbers and lines match in size.
void CNCLEditView::SetEditorFont(const QFont& font) {
    lexer_->SetEditorFont(font);
    setMarginsFont(font);
    recolor();
}

void CNCLEditView::RefreshColors() {
    lexer_->ApplyColors();
    update();
    viewport()->update();
}

int CNCLEditView::StyleAt(int32_t position) {
    return static_cast<int>(SendScintilla(SCI_GETSTYLEAT, static_cast<unsigned long>(position)));
}

QColor CNCLEditView::StyleColor(int style) const { return lexer_->color(style); }

void CNCLEditView::SetReadOnly(bool on) {
    readOnly_ = on;
    SetLocked(on);
    // The paper is set for the lexer's styles, for its default and for the control, so the
    // background changes behind the text as well as around it.
    lexer_->setPaper(on ? readOnlyPaper_ : normalPaper_, -1);
    lexer_->setDefaultPaper(on ? readOnlyPaper_ : normalPaper_);
    setPaper(on ? readOnlyPaper_ : normalPaper_);
    viewport()->update();
}

// Reports the end of the selection as the caret. A record line of 12 is returned as 11; pointers
// that are null are skipped.
void CNCLEditView::GetCaretPos(int32_t* line, int32_t* column, int32_t* lineCount) const {
    const EditorSelection s = GetSelectionRecord();
    if (line) *line = s.endLine - 1;
    if (column) *column = s.endColumn;
    if (lineCount) *lineCount = LineCount();
}

// Unlike GetCaretPos, this passes the lines on as the record has them, counted from 1.
void CNCLEditView::GetSelection(int32_t& startColumn, int32_t& endColumn, int32_t& startLine, int32_t& endLine) const {
    const EditorSelection s = GetSelectionRecord();
    startColumn = s.startColumn;
    endColumn = s.endColumn;
    startLine = s.startLine;
    endLine = s.endLine;
}

// The server owns its copy of the bytes, so later edits in the window do not reach a run that
// reads from it.
std::unique_ptr<CTextServer> CNCLEditView::CreateTextServer() {
    return std::make_unique<CTSLEdit>(AllBytes(), LineCount());
}

void CNCLEditView::LoadBytes(const std::string& bytes) { SetAllBytes(bytes); }

void CNCLEditView::ClearText() { SetAllBytes({}); }

void CNCLEditView::SetCaretPos(int32_t line, int32_t column) {
    EditorSelection s;
    // The record counts lines from 1. Equal start and end make an empty selection, which is the
    // caret alone.
    s.startLine = s.endLine = line + 1;
    s.startColumn = s.endColumn = static_cast<int16_t>(column);
    SetSelectionRecord(s);
    ensureCursorVisible();
}

// The result replaces the selection, so Cut must be available, and the selection must not span
// lines.
bool CNCLEditView::CanEvaluate() const {
    const EditorSelection s = GetSelectionRecord();
    return CanDo(kCmdCut) && s.startLine == s.endLine;
}

bool CNCLEditView::EvaluateSelection() {
    const std::string text = SelectedBytes();
    // Refused without a beep; the beep below is for text that was evaluated and found wrong.
    if (!CanEvaluate() || text.size() >= 128) return false;
    int error = 0;
    const double value = evaluate_expression(text, error);
    if (error) {
        QApplication::beep();
        return false;
    }
    char formatted[64];
    // "%g" writes six significant digits without trailing zeros: 2.50 becomes 2.5, and a third
    // becomes 0.333333.
    std::snprintf(formatted, sizeof formatted, "%g", value);
    ReplaceSelection(formatted);
    return true;
}

void CNCLEditView::DeleteCaretLine() {
    // The lock is tested here because this command does not come through keyPressEvent, where
    // typing is refused.
    if (readOnly_) return;
    int32_t line = 0;
    GetCaretPos(&line, nullptr, nullptr);
    const int32_t length = static_cast<int32_t>(LineBytes(line).size());
    setSelection(line, 0, line, length);
    Do(kCmdClear);
}

bool CNCLEditView::event(QEvent* event) {
    // Returning true marks a message as handled. Other messages fall through to the base class
    // with the ordinary events.
    if (auto* message = ui::WindowMessage::from(event)) {
        if (message->message() == kQueryMessage) {
            message->setResult(kQueryAnswer);
            return true;
        }
        if (message->message() == kPreferencesChanged) {
            RefreshColors();
            return true;
        }
    }
    return CLEdit::event(event);
}

void CNCLEditView::wheelEvent(QWheelEvent* event) {
    // With Shift or Ctrl held the turn is dropped here and does not reach the base class.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
    // Counted from 1, this number is also the zero-based index of the next line. With index 9 at
    // the top, `first` is 10: turning down shows 10 at the top, turning up shows 8.
    const int first = FirstVisibleLine() + 1;  // from 1
    const int turn = event->angleDelta().y();
    if (turn < 0 && first < LineCount())
        SetFirstVisibleLine(first);  // towards the user: down
    else if (turn > 0 && first > 1)
        SetFirstVisibleLine(first - 2);  // away: up
    event->accept();
}

namespace {

constexpr const char* kLockedText =
    "This program is locked (Read-Only). To edit it, double-click LOCK on the status bar or choose Unlock File "
    "from the program's menu (right mouse button).";

// Keys that would change the text: characters, line breaks, deletions and
// the clipboard's cut and paste. Moving the caret and copying stay allowed.
bool edits_text(const QKeyEvent* event) {
    // The shortcuts are tested first, because the modifier test below would let a Ctrl combination
    // such as Paste through.
    for (QKeySequence::StandardKey edit :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo})
        if (event->matches(edit)) return true;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab: return true;
    default: break;
    }
    const QString text = event->text();
    // Arrow keys carry no text and Escape carries a control character, so neither counts as
    // editing.
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

void CNCLEditView::keyPressEvent(QKeyEvent* event) {
    // A refused key ends here, so the control does not see it.
    if (readOnly_ && edits_text(event)) {
        TellLocked();
        event->accept();
        return;
    }
    CLEdit::keyPressEvent(event);
}

void CNCLEditView::TellLocked() {
    QApplication::beep();
    std::string text = kLockedText;
    shell::translate_app_string(text);
    QStatusTipEvent tip(QString::fromStdString(text));
    // A Qt main window shows the text of a status tip event on its status bar. sendEvent delivers
    // it at once, so the event can live on the stack.
    QApplication::sendEvent(window(), &tip);
}

void CNCLEditView::contextMenuEvent(QContextMenuEvent* event) {
    ProgramMenu(event->globalPos().x(), event->globalPos().y());
    event->accept();
}

void CNCLEditView::ProgramMenu(int x, int y) {
    QMenu menu(this);
    const bool selection = hasSelectedText();
    auto add = [&](const char* text, int command) {
        QAction* action = menu.addAction(tr(text));
        // Whether a command is available is asked once, as the menu is built.
        action->setEnabled(CanDo(command));
        connect(action, &QAction::triggered, this, [this, command] { Do(command); });
    };
    if (!readOnly_) {
        add("&Undo", kCmdUndo);
        menu.addSeparator();
        if (selection) {
            add("Cu&t", kCmdCut);
            add("&Copy", kCmdCopy);
        }
        add("&Paste", kCmdPaste);
        if (selection) {
            QAction* evaluate = menu.addAction(tr("&Evaluate"));
            evaluate->setEnabled(CanEvaluate());
            connect(evaluate, &QAction::triggered, this, [this] { EvaluateSelection(); });
        }
    } else if (selection) {
        add("&Copy", kCmdCopy);
    }
    add("Select &All", kCmdSelectAll);
    // Sent before the menu opens, so that entries added by directly connected slots appear in it.
    // The menu is a local object and is gone when this method returns, so receivers must not keep
    // the pointer.
    emit ExtendProgramMenu(&menu);
    menu.exec(QPoint(x, y));
}
