/*
 * Runs a terminal on the turret board's link, with text flowing two ways. Typed keys go through
 * CTerminalEdit, which turns each into a byte, hands it to the send callback and echoes it; the
 * board's bytes are collected by ReadBoard on a timer and inserted into the same editor. The
 * constructor takes the link out of command mode before the timer starts, and both reject and the
 * destructor ask for command mode again. A null changer or link is tolerated throughout.
 */
#include "control/tooling/ui/dlg_atc_terminal.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "control/services/language/translate.h"
#include "control/tooling/atc_xt.h"
#include "control/tooling/xt_terminal_text.h"
#include "ui/controls/control_id.h"

namespace {

constexpr const char* kCannotLeave =
    "Unable to exit Terminal Mode.\n\nMake sure you are at the Manual Operation menu before closing.";

bool shift_held() { return QApplication::keyboardModifiers() & Qt::ShiftModifier; }

// Page, arrow, insert, delete and help keys (Windows key codes 33 to 47).
bool is_navigation_key(int key) {
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Select:
    case Qt::Key_Print:
    case Qt::Key_Execute:
    case Qt::Key_Printer:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Help: return true;
    default: return false;
    }
}

// A terminal line ends with CR LF; a lone LF or CR breaks no line (the
// board ends its lines with CR LF, which the terminal shows as one end).
QString display_text(const std::string& text) {
    // For example "A\r\nB\rC" becomes "A", one line end, "BC". The pair counts as a single end and
    // the extra step skips its LF.
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += '\n';
            ++i;
        } else if (text[i] != '\r' && text[i] != '\n') {
            out += QChar::fromLatin1(text[i]);
        }
    }
    return out;
}

}  // namespace

CTerminalEdit::CTerminalEdit(std::function<bool(uint8_t)> send, QWidget* parent)
    : QPlainTextEdit(parent), send_(std::move(send)) {}

void CTerminalEdit::keyPressEvent(QKeyEvent* event) {
    // Dropped before anything else, so these keys neither reach the board nor move the caret,
    // which is where echo and board text are inserted.
    if (is_navigation_key(event->key())) return;
    const QString text = event->text();
    // Keys that yield no text, such as Shift alone, or more than one character count as 0.
    const int character = text.size() == 1 ? text.at(0).unicode() : 0;
    const uint8_t byte = xt_terminal_key(character, (event->modifiers() & Qt::ShiftModifier) != 0);
    if (!byte) {
        // Escape goes on to the base class so that it can reach the dialog and close it like Done;
        // other keys without a byte end here.
        if (event->key() == Qt::Key_Escape) QPlainTextEdit::keyPressEvent(event);
        return;
    }
    send_(byte);
    // The echo shows the converted byte, so the operator sees the letter case that was sent rather
    // than the one typed.
    textCursor().insertText(QString(QChar(byte)));
}

void CTerminalEdit::keyReleaseEvent(QKeyEvent* event) {
    if (is_navigation_key(event->key())) return;
    QPlainTextEdit::keyReleaseEvent(event);
}

CDlgATCTerminal::CDlgATCTerminal(CAtcXT* changer, QWidget* parent) : CDlgBase(kTemplateId, parent), changer_(changer) {
    setWindowTitle("ATC Terminal Window");
    auto* layout = new QVBoxLayout(this);
    edit_ = new CTerminalEdit([this](uint8_t byte) { return changer_ && changer_->WriteByte(byte) == 1; }, this);
    ui::set_control_id(edit_, kEditId);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    edit_->setFont(font);
    edit_->setTabStopDistance(QFontMetricsF(font).horizontalAdvance(' ') * 6);
    edit_->setMinimumSize(560, 320);
    layout->addWidget(edit_);
    auto* row = new QHBoxLayout;
    auto* clear = new QPushButton("&Clear Output", this);
    ui::set_control_id(clear, kClearId);
    auto* done = new QPushButton("&Done", this);
    ui::set_control_id(done, 2);
    // Without auto-default Qt makes neither button the dialog's default, which leaves Enter to the
    // terminal.
    done->setAutoDefault(false);
    clear->setAutoDefault(false);
    row->addWidget(clear);
    row->addStretch(1);
    row->addWidget(done);
    layout->addLayout(row);
    connect(clear, &QPushButton::clicked, edit_, &QPlainTextEdit::clear);
    connect(done, &QPushButton::clicked, this, &CDlgATCTerminal::reject);
    if (changer_ && changer_->Link()) changer_->Link()->LeaveCommandMode(false);
    timer_ = startTimer(kReadMs);
    edit_->setFocus();
}

CDlgATCTerminal::~CDlgATCTerminal() {
    if (timer_) killTimer(timer_);
    // Repeated here because a close with Shift held, or destruction without reject, can leave the
    // board in its menus.
    if (changer_ && changer_->Link()) changer_->Link()->EnterCommandMode(false);
}

QString CDlgATCTerminal::Text() const { return edit_->toPlainText(); }

void CDlgATCTerminal::timerEvent(QTimerEvent* event) {
    // Timers other than the read timer belong to the base class.
    if (event->timerId() != timer_) return CDlgBase::timerEvent(event);
    ReadBoard();
}

void CDlgATCTerminal::ReadBoard() {
    if (!changer_) return;
    // A board that never stops talking must not hold the user-interface
    // thread: what is left waits for the next tick.
    for (int chunks = 0; chunks < kChunksPerTick; ++chunks) {
        uint8_t chunk[kChunk];
        std::size_t count = 0;
        uint8_t byte = 0;
        while (count < sizeof chunk && changer_->ReadByte(byte)) chunk[count++] = byte;
        // Nothing was waiting, so the tick ends early. Otherwise at most 16 chunks of 509 bytes,
        // 8144 in all, are taken per tick.
        if (count == 0) return;
        edit_->textCursor().insertText(display_text(xt_terminal_text(chunk, count)));
        edit_->ensureCursorVisible();
    }
}

void CDlgATCTerminal::reject() {
    CAtcXTComm* link = changer_ ? changer_->Link() : nullptr;
    // Command mode is requested even with Shift held; Shift only matters once that request has
    // failed. Without a link there is nothing to wait for.
    if (!link || link->EnterCommandMode(false) == XT_OK || shift_held()) {
        QDialog::reject();
        return;
    }
    shell::message_box_tr(kCannotLeave, shell::MB_OK | shell::MB_ICONWARNING);
}
