/*
 * Turns the error flags of a refresh into colours and a label text, and opens a pop-up with the
 * report on a click. ShowFlags feeds the blink state and repaints when that state asks for it.
 * OpenErrorWindow acknowledges the errors, draws the label sunken and hands the pop-up a finished
 * text. When the pop-up closes it messages the label, which then rises again. Both classes are
 * widgets and belong on the user-interface thread.
 */
#include "control/panels/status_strip/error_indicator.h"

#include <QKeyEvent>
#include <QPainter>

#include "control/panels/status_strip/machine_errors.h"
#include "control/services/language/translate.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"
#include "ui/paint/frame_3d.h"

CErrorIndicator::CErrorIndicator(QWidget* parent) : CCustomLabel(parent) {
    SubclassDlgItem(IDC_ERROR_INDICATOR, CLS_RAISED | CLS_CENTER | CLS_OWN_COLOURS);
    setText(QStringLiteral("Errors"));
}

void CErrorIndicator::SetAxisLetters(const char* letters) {
    // Copying stops at the terminator, so "XYZ" keeps the default 'A' for the fourth axis, and a
    // null pointer changes nothing. letters_[4] is never written and ends the string.
    for (int i = 0; i < 4 && letters && letters[i]; ++i) letters_[i] = letters[i];
}

void CErrorIndicator::ShowFlags(uint32_t flags, uint32_t now) {
    const ErrorBlink::Result r = blink_.Update(flags, now);
    if (r.flagsChanged) {
        register_machine_status_strings();
        setText(QString::fromStdString(shell::load_res_string(IDS_PRESS_FOR_REPORT)));
    }
    if (r.repaint) ApplyLook();
}

void CErrorIndicator::ApplyLook() {
    switch (blink_.Look()) {
    case IndicatorLook::Default: SetColors(QColor(), QColor()); break;
    case IndicatorLook::RedOnWhite: SetColors(Qt::white, Qt::red); break;
    case IndicatorLook::WhiteOnRed: SetColors(Qt::red, Qt::white); break;
    }
    update();
}

QWidget* CErrorIndicator::OpenErrorWindow() {
    // Before the first ShowFlags the blink state still holds its all-ones start value. It counts
    // as no flags here, so an early click gets the no-errors text and acknowledges nothing.
    const uint32_t flags = blink_.Flags() == 0xFFFFFFFFu ? 0 : blink_.Flags();
    if (flags) {
        blink_.Acknowledge();
        ApplyLook();
    }
    SetStyleFlags((StyleFlags() & ~CLS_RAISED) | CLS_SUNKEN);
    // The text is fixed at opening; later flags do not alter an open window.
    auto* wnd = new CErrorWnd(this, machine_error_report(flags, letters_));
    wnd->PlaceAbove(*this);
    wnd->show();
    wnd->setFocus();
    errorWindow_ = wnd;
    return wnd;
}

void CErrorIndicator::mousePressEvent(QMouseEvent*) { OpenErrorWindow(); }
void CErrorIndicator::mouseDoubleClickEvent(QMouseEvent*) { OpenErrorWindow(); }

bool CErrorIndicator::event(QEvent* event) {
    if (auto* m = ui::WindowMessage::from(event); m && m->message() == ui::UWM_ERROR_WND_CLOSED) {
        SetStyleFlags((StyleFlags() & ~CLS_SUNKEN) | CLS_RAISED);
        update();
        return true;
    }
    return CCustomLabel::event(event);
}

CErrorWnd::CErrorWnd(QWidget* owner, const std::string& text)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      owner_(owner),
      text_(QString::fromStdString(text)) {
    setObjectName(QStringLiteral("ErrorInfo"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QFontMetrics metrics(font());
    // Painting must use the same wrap flags, or the lines would break differently from this
    // measurement. A text of 200 by 30 gives a window of 212 by 40.
    textRect_ = metrics.boundingRect(QRect(0, 0, 256, 10000), Qt::TextWordWrap | Qt::TextExpandTabs, text_);
    resize(textRect_.width() + 12, textRect_.height() + 10);
}

void CErrorWnd::PlaceAbove(const QWidget& owner) {
    const QPoint topLeft = owner.mapToGlobal(QPoint(0, 0));
    move(topLeft.x() - 2, topLeft.y() - height());
}

void CErrorWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    QRect r = rect();
    ui::draw_3d_frame(p, r, pal.color(QPalette::Light), pal.color(QPalette::Shadow));
    r.adjust(1, 1, -1, -1);
    ui::draw_3d_frame(p, r, pal.color(QPalette::Button), pal.color(QPalette::Button));
    r.adjust(1, 1, -1, -1);
    ui::draw_3d_frame(p, r, pal.color(QPalette::Shadow), pal.color(QPalette::Light));
    r.adjust(1, 1, -1, -1);
    p.fillRect(r, pal.color(QPalette::ToolTipBase));
    p.setPen(pal.color(QPalette::ToolTipText));
    p.drawText(QRect(3, 2, width() - 3, height() - 2), Qt::TextWordWrap | Qt::TextExpandTabs, text_);
}

void CErrorWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CErrorWnd::closeEvent(QCloseEvent* event) {
    // The owner may be destroyed first; the guarded pointer is then null.
    if (owner_) ui::post_window_message(owner_, ui::UWM_ERROR_WND_CLOSED, 0, 0, this);
    QWidget::closeEvent(event);
}
