/*
 * Holds the panes that the 3D control draws into. Painting and mouse input in a pane become calls
 * on the control, and each extra pane names itself by its window handle, while the main pane
 * passes an empty variant. The main pane also takes the control's replies and object clicks as
 * window messages and hands them to the frame's callbacks. The control pointer is not owned here:
 * the frame sets it and clears it again, and without it the calls do nothing or return 0.
 */
#include "control/verify/machine3d/ui/cnc3d_views.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include "sim3d/engine/protocol_codes.h"
#include "sim3d/scene/camera_navigation.h"
#include "ui/controls/control_id.h"
#include "ui/messages/copy_data_receiver.h"
#include "ui/messages/window_message.h"
#include "ui/windows/window_registry.h"

namespace machine3d {

namespace {

constexpr unsigned kObjectClicked = 0x8003;
// These are the Win32 mouse message numbers, from WM_MOUSEMOVE (512) to WM_RBUTTONDBLCLK (518).
constexpr unsigned kMouseMove = 512, kLeftDown = 513, kLeftUp = 514, kLeftDouble = 515;
constexpr unsigned kRightDown = 516, kRightUp = 517, kRightDouble = 518;

// Builds the key mask that Win32 mouse messages carry: left 1, right 2, Shift 4, Control 8. A left
// drag with Control held gives 1 + 8 = 9. Qt's buttons() no longer includes a button that is just
// being released, so a plain left release gives 0.
unsigned key_flags(const QMouseEvent* e) {
    unsigned flags = 0;
    if (e->buttons() & Qt::LeftButton) flags |= 1;
    if (e->buttons() & Qt::RightButton) flags |= 2;
    if (e->modifiers() & Qt::ShiftModifier) flags |= 4;
    if (e->modifiers() & Qt::ControlModifier) flags |= 8;
    return flags;
}

}  // namespace

// The control paints the whole pane, so Qt need not erase the background first.
CCNC3DView::CCNC3DView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

// Window messages are all answered with 1 and end here, including those with no callback or an
// unknown number; ordinary Qt events go to the base class.
bool CCNC3DView::event(QEvent* e) {
    auto* m = ui::WindowMessage::from(e);
    if (!m) return QWidget::event(e);
    if (m->message() == ui::WM_COPYDATA) {
        const ui::CopyData* data = ui::CopyData::of(*m);
        if (data && data->dwData == ko3d::COPYDATA_SIM_REPLY && onNotification)
            onNotification(std::string(static_cast<const char*>(data->lpData), data->cbData));
    } else if (m->message() == kObjectClicked && onObjectClicked) {
        onObjectClicked(static_cast<int>(m->wParam()), static_cast<int>(m->lParam()));
    }
    m->setResult(1);
    return true;
}

void CCNC3DView::paintEvent(QPaintEvent*) {
    if (control) control->RenderView(ko3d::Variant());
}

void CCNC3DView::resizeEvent(QResizeEvent*) {
    // The control's window fills the pane, and the main view is drawn again
    // at its size: the pane itself, covered by that window, never paints.
    for (const QPointer<QWidget>& w : filled)
        if (w) w->setGeometry(w->parentWidget() == this ? rect() : QRect(QPoint(0, 0), size()));
    if (control) control->RenderView(ko3d::Variant());
}

CCNC3DView2::CCNC3DView2(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is down; the control is to get plain
    // hovering too.
    setMouseTracking(true);
}

// The pane's handle, cut to 32 bits, tells the control which view a call is for.
ko3d::Variant CCNC3DView2::Self() { return ko3d::Variant(static_cast<std::int32_t>(ui::window_handle(this))); }

void CCNC3DView2::paintEvent(QPaintEvent*) {
    if (control) control->RenderView(Self());
}

// Sends the event in the control's terms: message number, key mask and whole pixels within the
// pane, fractions dropped.
void CCNC3DView2::Forward(unsigned message, QMouseEvent* e) {
    if (control)
        control->On3DMouseMessage(Self(), static_cast<std::int16_t>(message), static_cast<std::int16_t>(key_flags(e)),
                                  static_cast<std::int32_t>(e->position().x()),
                                  static_cast<std::int32_t>(e->position().y()));
}

// The control knows the left and right buttons only: a middle or extra
// button taken for the left one would pick a point, and in the tool's click
// modes move the machine.
void CCNC3DView2::ForwardButton(QMouseEvent* e, unsigned left, unsigned right) {
    if (e->button() == Qt::LeftButton) Forward(left, e);
    if (e->button() == Qt::RightButton) Forward(right, e);
}

void CCNC3DView2::mousePressEvent(QMouseEvent* e) { ForwardButton(e, kLeftDown, kRightDown); }
void CCNC3DView2::mouseReleaseEvent(QMouseEvent* e) { ForwardButton(e, kLeftUp, kRightUp); }
void CCNC3DView2::mouseMoveEvent(QMouseEvent* e) { Forward(kMouseMove, e); }
void CCNC3DView2::mouseDoubleClickEvent(QMouseEvent* e) { ForwardButton(e, kLeftDouble, kRightDouble); }

void CCNC3DView2::wheelEvent(QWheelEvent* e) {
    // Turning the wheel up sends code 2 and anything else code 3, so a purely sideways turn, with
    // y at 0, also counts as 3.
    if (control) control->On3DVScroll(Self(), e->angleDelta().y() > 0 ? 2 : 3, 0);
}

// Starts hidden although its parent may be visible; it has to be shown explicitly.
CEmul3D::CEmul3D(const char* name, int id, QWidget* parent) : CCNC3DView2(parent) {
    setObjectName(QString::fromLatin1(name));
    ui::set_control_id(this, id);
    hide();
}

std::uintptr_t CEmul3D::Handle() { return static_cast<std::uintptr_t>(ui::window_handle(this)); }

// Takes message and key values already in the control's form, so they are only narrowed to 16
// bits, not translated as in Forward.
short CEmul3D::On3DMouseMessage(int message, int keys, int x, int y) {
    return control ? control->On3DMouseMessage(Self(), static_cast<std::int16_t>(message),
                                               static_cast<std::int16_t>(keys), x, y)
                   : 0;
}

void CEmul3D::SetNextClick(short mode) {
    if (control) control->SetNextClick(Self(), mode);
}

short CEmul3D::Escape() { return control ? control->Escape(Self()) : 0; }

void CEmul3D::On3DVScroll(int code, int position) {
    if (control) control->On3DVScroll(Self(), static_cast<std::int16_t>(code), static_cast<std::int16_t>(position));
}

void CEmul3D::RenderView() {
    if (control) control->RenderView(Self());
}

short CEmul3D::GetNextClick() { return control ? control->GetNextClick(Self()) : 0; }

void CEmul3D::SetCameraPos(const emul::EmulCamera& camera) {
    if (!control) return;
    ko3d::CameraPosData data;
    // The view is chosen by camera.window, not by this pane's own handle, so the caller must fill
    // it in. The same holds for GetCameraPos.
    data.viewKey = static_cast<std::int32_t>(camera.window);
    data.CameraAngle = camera.angle;
    data.CameraYAngle = camera.yAngle;
    data.FixedDistance = camera.distance;
    data.Target[0] = camera.targetX;
    data.Target[1] = camera.targetY;
    data.Target[2] = camera.targetZ;
    control->SetCameraPos(&data);
}

void CEmul3D::GetCameraPos(emul::EmulCamera& camera) {
    ko3d::CameraPosData data;
    data.viewKey = static_cast<std::int32_t>(camera.window);
    // On failure the caller's camera keeps its old values; it is written only after the control
    // has answered.
    if (!control || !control->GetCameraPos(&data)) return;
    camera.angle = data.CameraAngle;
    camera.yAngle = data.CameraYAngle;
    camera.distance = data.FixedDistance;
    camera.targetX = data.Target[0];
    camera.targetY = data.Target[1];
    camera.targetZ = data.Target[2];
}

}  // namespace machine3d
