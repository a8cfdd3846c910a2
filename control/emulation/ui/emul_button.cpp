/*
 * Draws one panel key and turns mouse actions on it into reports to the dispatcher. The mouse
 * handlers decide whether the key is held and pass this to SetPressed, which changes the face and,
 * for keys flagged KEY_PRESS_RELEASE, reports both edges. Other keys send a single report when the
 * button is let go over them. Lit state comes from outside through SetLit and affects the drawing
 * alone. A relayout message moves the key within its pane, measured from the places noted at the
 * first such message.
 */
#include "control/emulation/ui/emul_button.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "control/emulation/core/emul_frame_layout.h"
#include "control/emulation/core/emul_key_faces.h"
#include "ui/messages/window_message.h"

namespace emul {
namespace {

const char* const kInitialRectProperty = "emulInitialRect";

// Key faces in the colours of the real panel: grey keys, dark lettering,
// red for the emergency stop, green and red for the cycle keys.
QColor face_colour(int key) {
    if (key == 1247) return QColor(200, 40, 40);
    if (key == 1238) return QColor(90, 170, 90);
    if (key == 1239 || key == 1240) return QColor(210, 90, 80);
    if (key >= 1001 && key <= 1007) return QColor(150, 160, 170);
    return QColor(214, 214, 206);
}

}  // namespace

// Without a pane or a recorded size this is a null rectangle, which Relayout takes as the sign to
// use the pane's present size.
QRect initial_rect_of(const QWidget* pane) { return pane ? pane->property(kInitialRectProperty).toRect() : QRect(); }

CEmulButton::CEmulButton(int id, QWidget* parent) : QAbstractButton(parent), id_(id) {
    setProperty("controlId", id);
    // A click on the key leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
}

// The focus picture is not used. The label comes from the normal picture, so the text stays the
// same when the pressed or lit face shows.
void CEmulButton::SetBitmaps(int normal, int pressed, int /*focus*/, int lit, int flags, int column) {
    normal_ = normal;
    pressedFace_ = pressed;
    lit_ = lit;
    m_nFlags = flags;
    m_nColumn = column;
    setText(QString::fromStdString(face_label(normal)));
    update();
}

int CEmulButton::FacePicture() const {
    // Pressed goes before lit, and a picture number of 0 falls through: a lit key held down
    // without a pressed picture keeps its lit one.
    if (m_bPressed && pressedFace_) return pressedFace_;
    if (m_bLit && lit_) return lit_;
    return normal_;
}

void CEmulButton::Report(int pressed) {
    if (dispatch_) dispatch_(id_, pressed);
}

bool CEmulButton::SetPressed(bool state) {
    // Mouse moves call this again and again with the same state. Leaving here keeps a held key
    // from reporting its press more than once.
    if (state == m_bPressed) return false;
    m_bPressed = state;
    setDown(state);
    update();
    if (m_nFlags & KEY_PRESS_RELEASE) Report(state ? 1 : 0);
    return true;
}

void CEmulButton::SetLit(bool state) {
    if (state == m_bLit) return;
    m_bLit = state;
    update();
}

void CEmulButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractButton::mousePressEvent(event);
    // With the mouse grabbed, moves and the release reach the key even when the pointer has left
    // it; otherwise it could stay pressed. The base class is not called, so the report goes
    // through the dispatcher instead of Qt's own click.
    grabMouse();
    m_bTracking = true;
    m_bInside = true;
    SetPressed(true);
}

// Qt delivers the second press of a quick pair as a double click. Taken as a plain press, it makes
// fast tapping count each time.
void CEmulButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CEmulButton::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bTracking) return;
    // Sliding off the key lets it up and sliding back presses it again, which a press-and-release
    // key reports each time. If the grab has been lost, tracking ends and the key goes up.
    if (QWidget::mouseGrabber() == this)
        m_bInside = rect().contains(event->position().toPoint());
    else
        m_bTracking = false;
    SetPressed(m_bTracking && m_bInside);
}

void CEmulButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractButton::mouseReleaseEvent(event);
    if (QWidget::mouseGrabber() == this) releaseMouse();
    // Inside after a move reads the release point; a click needs both.
    const bool inside = m_bInside && rect().contains(event->position().toPoint());
    // A press-and-release key already reports its 0 through SetPressed(false) below, so it is left
    // out here and does not report twice.
    const bool click = m_bTracking && inside && !(m_nFlags & KEY_PRESS_RELEASE);
    m_bInside = false;
    m_bTracking = false;
    SetPressed(false);
    if (click) Report(0);
}

bool CEmulButton::event(QEvent* e) {
    if (auto* m = ui::WindowMessage::from(e); m && m->message() == UWM_EMUL_RELAYOUT) {
        Relayout();
        m->setResult(1);
        return true;
    }
    return QAbstractButton::event(e);
}

void CEmulButton::Relayout() {
    QWidget* pane = parentWidget();
    if (!pane) return;
    // The first message notes the key's place and the pane's size, so the key must still stand
    // where it was created. Later positions are worked out from these and not from the last one,
    // so shifts do not add up.
    if (!m_bLayoutKnown) {
        m_bLayoutKnown = true;
        m_rcParentInitial = initial_rect_of(pane);
        // With no recorded size the present one is the reference, which makes both differences 0
        // this time.
        if (m_rcParentInitial.isNull()) m_rcParentInitial = QRect(QPoint(), pane->size());
        m_rcKeyInitial = geometry();
        m_ptOffset = pos();
    }
    // How far the pane has grown since then: 400 wide at first and 460 now gives 60. The flags and
    // column decide how the key follows, and its size stays as it was.
    const int dw = pane->width() - m_rcParentInitial.width();
    const int dh = pane->height() - m_rcParentInitial.height();
    const PanePoint at = relayout_position({m_ptOffset.x(), m_ptOffset.y()}, m_nFlags, m_nColumn, dw, dh);
    setGeometry(at.x, at.y, m_rcKeyInitial.width(), m_rcKeyInitial.height());
    update();
}

void CEmulButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn 1.5 pixels inside the edge, so that the 1.2 wide outline is not cut off.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const bool blank = normal_ == 0 || normal_ == 400 || normal_ == kBlankFace;
    QColor face = blank ? QColor(170, 175, 180) : face_colour(id_);
    if (m_bPressed) face = face.darker(130);
    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    p.fillPath(path, face);
    p.setPen(QPen(m_bPressed ? QColor(60, 60, 60) : QColor(90, 96, 104), 1.2));
    p.drawPath(path);
    // The lamp of a lit key: a bright bar at the key's top.
    if (m_bLit && lit_) {
        const QRectF lamp(r.left() + 4, r.top() + 3, r.width() - 8, 4);
        p.fillRect(lamp, QColor(255, 220, 40));
    }
    if (text().isEmpty()) return;
    QFont f = font();
    const int lines = static_cast<int>(text().count('\n')) + 1;
    // Starting size, from 7 pixels up: a 50 by 40 key with one line has a face of 47 by 37, so the
    // height allows 16, the width 9, and 9 is taken.
    int pixels = std::max(7, std::min(static_cast<int>(r.height() / (lines + 1.2)), static_cast<int>(r.width() / 5)));
    f.setBold(true);
    // The longest line fits the face: long labels get a smaller font.
    for (; pixels > 4; --pixels) {
        f.setPixelSize(pixels);
        const QFontMetrics metrics(f);
        int widest = 0;
        for (const QString& line : text().split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
        if (widest <= r.width() - 4) break;
    }
    p.setFont(f);
    p.setPen(id_ == 1247 ? Qt::white : QColor(30, 30, 40));
    // On a lit key the text area begins 5 pixels lower, which moves the lettering away from the
    // lamp bar.
    p.drawText(r.adjusted(1, m_bLit && lit_ ? 5 : 0, -1, 0), Qt::AlignCenter, text());
}

}  // namespace emul
