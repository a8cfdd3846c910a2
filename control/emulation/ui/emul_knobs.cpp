/*
 * Places the operator panel's two rotary knobs and passes their turns on, one to the feed override
 * and the other to the document's handwheel. EmulKnobPlace moves a knob when its pane sends the
 * relayout message. Both OnValueChanged() methods do nothing until that object reports Relaid(),
 * so values set in Attach() while the panel is built have no effect on the machine.
 */
#include "control/emulation/ui/emul_knobs.h"

#include <QMouseEvent>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_layout.h"
#include "control/emulation/ui/emul_button.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "ui/controls/control_id.h"
#include "ui/messages/window_message.h"

namespace emul {

// The filter is a child of the knob it watches and is deleted with it.
EmulKnobPlace::EmulKnobPlace(QWidget* knob) : QObject(knob), knob_(knob) { knob->installEventFilter(this); }

bool EmulKnobPlace::eventFilter(QObject* watched, QEvent* event) {
    auto* m = ui::WindowMessage::from(event);
    if (watched != knob_ || !m || m->message() != UWM_EMUL_RELAYOUT) return false;
    QWidget* pane = knob_->parentWidget();
    if (!pane) return false;
    // The first relayout records the starting geometry. Later moves are computed from that record
    // and not from the last position, so rounding cannot add up.
    if (!m_bLayoutKnown) {
        m_bLayoutKnown = true;
        m_rcParentInitial = initial_rect_of(pane);
        // Without a recorded initial rectangle the present size serves, which makes the first size
        // difference 0.
        if (m_rcParentInitial.isNull()) m_rcParentInitial = QRect(QPoint(), pane->size());
        m_rcKnobInitial = knob_->geometry();
        m_ptOffset = knob_->pos();
    }
    // Knobs always keep the centre layout.
    const PanePoint at =
        relayout_position({m_ptOffset.x(), m_ptOffset.y()}, KEY_CENTRE, 0, pane->width() - m_rcParentInitial.width(),
                          pane->height() - m_rcParentInitial.height());
    knob_->move(at.x, at.y);
    knob_->update();
    m->setResult(1);
    return true;
}

// The pane owns the knob, the field and both buttons; only the knob is returned.
RotaryKnob* make_emul_knob(QWidget* pane, int control, int edit, int up, int down, const QRect& place) {
    auto* knob = new RotaryKnob(pane);
    ui::set_control_id(knob, control);
    knob->setGeometry(place);
    // The step buttons and the edit stay hidden: the knob alone is turned.
    auto* field = new CRotaryEdit(pane);
    ui::set_control_id(field, edit);
    field->hide();
    for (auto [id, step] : {std::pair{up, "1"}, std::pair{down, "-1"}}) {
        auto* button = new CRotaryBtn(pane);
        button->setText(step);
        ui::set_control_id(button, id);
        button->hide();
    }
    return knob;
}

CEmulRotary::CEmulRotary(ControlContext* ctx, QObject* parent) : CRotaryWnd(0, 200, parent), ctx_(ctx) {}

void CEmulRotary::Attach(RotaryKnob* knob) {
    Subclass(knob);
    place_ = new EmulKnobPlace(knob);
    CRotaryWnd::Attach(kEdit, kUp, kDown, 631);
    knob->SetRadius(34);
    knob->SetDotSize(10);
    const double factor = ctx_ ? ctx_->feedOverride.load() : 1.0;
    // The knob counts whole percent. Adding 0.5 rounds before the cast cuts: 0.57 * 100 comes out
    // just under 57 and would otherwise show 56.
    SetValue(static_cast<int>(factor * 100 + 0.5));
}

void CEmulRotary::OnValueChanged(int value) {
    // While the panel is being built the knob only shows the value.
    if (place_ && place_->Relaid() && ctx_) ctl_set_feed_override(ctx_, value / 100.0);
}

CEmulMpg::CEmulMpg(CEmulDoc& doc, QObject* parent) : CRotaryWnd(0, 36, parent), doc_(doc) {}

void CEmulMpg::Attach(RotaryKnob* knob) {
    Subclass(knob);
    place_ = new EmulKnobPlace(knob);
    knob->installEventFilter(this);
    CRotaryWnd::Attach(kEdit, kUp, kDown, 672);
    knob->SetRadius(30);
    knob->SetDotSize(16);
    knob->SetSweep(360);
    SetValue(18);
    // Clears any step left by setting the middle position, so that it is not taken for a turn of
    // the wheel.
    knob->Data().lastStep = 0;
}

int CEmulMpg::MapJogKey(int key, int direction) { return CEmulDoc::MapWheelJogKey(key, direction); }

void CEmulMpg::OnValueChanged(int /*value*/) {
    RotaryKnob* knob = Knob();
    if (!knob || !place_ || !place_->Relaid()) return;
    // The wheel works by direction, so the value itself is ignored; 0 means there is no turn to
    // report.
    const int direction = knob->Data().lastStep;
    if (direction == 0) return;
    // Cleared before the document is called, so one turn is not counted twice.
    knob->Data().lastStep = 0;
    doc_.WheelStep(direction);
    knob->update();
}

bool CEmulMpg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Knob()) {
        auto* mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                          ? static_cast<QMouseEvent*>(event)
                          : nullptr;
        // The document hears of the left button's press and release, while the event still goes on
        // to the base filter below.
        if (mouse && mouse->button() == Qt::LeftButton) doc_.WheelPressed(event->type() == QEvent::MouseButtonPress);
    }
    return CRotaryWnd::eventFilter(watched, event);
}

}  // namespace emul
