/*
 * Shows the readout and ties its lifetime to the update thread and the server subscription.
 * CreateView builds the view, which subscribes a client and starts the thread; formatted rows come
 * back through ApplyReadout, which stores them and invalidates only the flagged character cells.
 * CharRect and DrawRow must agree on one cell grid, whose cell width MakeFont sets on resize. On
 * destruction the thread stops before the client is detached.
 */
#include "control/panels/position/pos_view.h"

#include <QFontMetrics>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/position_server.h"
#include "control/kernel/core/settings_service.h"
#include "control/panels/observers/info_manager.h"
#include "control/panels/position/pos_all.h"
#include "control/panels/position/pos_format.h"
#include "control/panels/position/pos_view_client.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

// Starts from the default format and overrides only what the machine reports. Without a context it
// stays at three axes; a zero axis id keeps the default letter, and a dpi of zero or less keeps
// the rotary factor at 1.
PosDisplayFormat pos_display_format(const ControlContext* ctx, int width) {
    PosDisplayFormat f;
    f.width = clamp_pos_text_width(width);
    if (!ctx) return f;
    const ControlLiveStatus status = ctl_live_status(ctx);
    f.axisCount = std::min<int>(status.axisCount, kPosAxes);
    for (int a = 0; a < f.axisCount; ++a)
        if (status.axisIds[a]) f.letters[a] = status.axisIds[a];
    if (status.dpi > 0) f.SetDegreesPerUnit(status.dpi);
    return f;
}

int read_pos_display_width() {
    SettingSectionScope section("Settings");
    return clamp_pos_text_width(app_settings().GetSettingInt("PosDispWidth", kPosTextDefault));
}

CWndPosView::CWndPosView(ControlContext* ctx, int textWidth, QWidget* parent)
    : CWndListView(ctx ? std::max<int>(1, std::min<int>(ctl_live_status(ctx).axisCount, kPosAxes)) : 3,
                   LV_DELETE_ON_DESTROY | LV_FRAME_ROWS, parent),
      ctx_(ctx),
      width_(clamp_pos_text_width(textWidth)) {
    const PosDisplayFormat format = pos_display_format(ctx, width_);
    // Until the first hand-over a row is its letter followed by blanks, already at full width.
    for (int a = 0; a < kPosAxes; ++a) rows_[a] = std::string(1, format.letters[a]) + std::string(width_ - 1, ' ');
    setToolTip(QStringLiteral("Position"));
    resize(220, 100);
}

CWndPosView::~CWndPosView() {
    // The thread calls the subscription directly: stop it before the
    // subscription is given back to the server.
    thread_.Stop();
    // Detached, not deleted: the server owns the client once AddClient has accepted it.
    if (client_) client_->Detach();
}

// Returns 0 without a server, when the client is refused or when the thread does not start. In the
// last case the client stays subscribed and the destructor detaches it, so a caller that gets 0
// only has to delete the view.
int CWndPosView::StartUpdateThread(const ThreadParts& parts) {
    PositionServer* server = ctl_position_server(ctx_);
    if (!server) return 0;
    PosDisplayFormat format = pos_display_format(ctx_, width_);
    auto* client = new CPosViewClient(format);
    const auto& f = format;
    // The fifth character ends the string.
    char letters[5] = {f.letters[0], f.letters[1], f.letters[2], f.letters[3], 0};
    // The server takes the client; it refuses (and deletes it) only on failure.
    if (!server->AddClient(client, f.axisCount, letters, f.inchDecimals.data(), f.mmDecimals.data(),
                           f.inchFactors.data(), f.mmFactors.data()))
        return 0;
    // Stored only after the server accepted it, because a refused client is already deleted and
    // the destructor would detach a dangling pointer.
    client_ = client;
    client_->SetWindows(this, parts.table);
    // Everything is shown once at the first cycle.
    server->MarkClients(POS_CHANGED_STATE);
    server->NotifyClients();
    PositionUpdateThread::Hooks hooks;
    hooks.readout = client_;
    hooks.observers = parts.observers;
    hooks.idleRefresh = parts.idleRefresh;
    hooks.machine3d = parts.machine3d;
    return thread_.Start(ctx_, hooks) ? 1 : 0;
}

int CWndPosView::StopUpdateThread() { return thread_.Stop(kPositionStopWaitMs) ? 1 : 0; }

void CWndPosView::ApplyReadout(const ReadoutUpdate& rowsChanged) {
    for (const ReadoutRowUpdate& row : rowsChanged) {
        if (row.axis < 0 || row.axis >= kPosAxes) continue;
        rows_[row.axis] = row.text;
        // The new text is stored before the cells are invalidated, so the paint that follows draws
        // it. The flags count characters of the same width, since the client's format was built
        // from width_.
        for (int i = 0; i < width_; ++i)
            if (row.changedChars & (1u << i)) update(CharRect(row.axis, i));
    }
}

std::string CWndPosView::RowText(int axis) const { return rows_[axis]; }

QRect CWndPosView::CharRect(int axis, int index) const {
    const QRect row = GetRowRect(axis);
    return QRect(row.left() + index * charWidth_, row.top(), charWidth_, row.height());
}

namespace {

QFont readout_font(int pixels) {
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(true);
    font.setPixelSize(std::max(pixels, 1));
    return font;
}

int char_width(const QFont& font) {
    // The average advance of three letters in whole pixels, at least 1 so that cells never
    // collapse to zero width.
    return std::max(1, QFontMetrics(font).horizontalAdvance(QStringLiteral("ABC")) / 3);
}

}  // namespace

// Takes the row height as font size, then scales it down if the text is too wide. For example, 12
// characters of 24 pixels need 288; with 216 available, a height of 40 becomes 40 * 216 / 288 =
// 30.
void CWndPosView::MakeFont() {
    int height = UnitHeight() - (FramedRows() ? 4 : 0);
    // The whole text must fit across as well: a wide row does not make the
    // font taller than the row, a narrow one makes it smaller.
    const int across = width() - (FramedRows() ? 4 : 0);
    const int needed = width_ * char_width(readout_font(height));
    if (needed > across && needed > 0) height = height * across / needed;
    // An unchanged height needs no new font, and a widget too small for any text keeps the
    // previous font and cell width.
    if (height == fontHeight_ || height <= 0) return;
    fontHeight_ = height;
    font_ = readout_font(height);
    charWidth_ = char_width(font_);
}

void CWndPosView::resizeEvent(QResizeEvent* event) {
    CWndListView::resizeEvent(event);
    MakeFont();
    // A new cell width moves every character, so the per-character invalidation of ApplyReadout is
    // not enough here.
    update();
}

void CWndPosView::PaintStart(QPainter& p) {
    p.setFont(font_);
    p.setPen(palette().color(QPalette::ButtonText));
}

void CWndPosView::DrawRow(QPainter& p, const QRect& rect, int row) {
    // The background is filled first to erase the old characters; the text is then drawn over it.
    p.fillRect(rect, palette().color(QPalette::Button));
    if (row < 0 || row >= kPosAxes) return;
    p.setPen(palette().color(QPalette::ButtonText));  // the row frame took the pen
    // One character per cell of a fixed grid, so that repainting only the
    // cells that changed leaves no trace of the old characters.
    const std::string& text = rows_[row];
    for (int i = 0; i < static_cast<int>(text.size()) && i < width_; ++i) {
        const QRect cell(rect.left() + i * charWidth_, rect.top(), charWidth_, rect.height());
        p.drawText(cell, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, QString(QChar(text[i])));
    }
}

void CWndPosView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A plain double click asks for the go-to command, one with Shift for the set-position
    // command; the top-level window receives it.
    const int command = (event->modifiers() & Qt::ShiftModifier) ? ID_SET_POSITION : ID_GOTO_POSITION;
    ui::send_window_message(window(), ui::WM_COMMAND, static_cast<ui::WParam>(command), 0, this);
}

bool CWndPosView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) setProperty("toolId", ID_POSITION_WINDOW);
    return CWndListView::event(event);
}

// The thread is started before the bar exists. If either step fails, deleting the view stops the
// thread and detaches the client, and view_ stays null, so View() returns a view only after
// success.
int CWndPos::CreateView(ControlContext* ctx, const CWndPosView::ThreadParts& parts) {
    auto* view = new CWndPosView(ctx, read_pos_display_width());
    if (!view->StartUpdateThread(parts)) {
        delete view;
        return 0;
    }
    if (!CreateBar(view, BAR_POSITION, 1)) {
        delete view;
        return 0;
    }
    view_ = view;
    SetCaption("Absolute Position");
    return 1;
}
