/*
 * Builds the panes of keys and knobs, and the pane that hosts the 3D window. Keys are placed in
 * the coordinates of the pane's initial size; a press goes through the key's dispatch to the
 * document, and the operator panel reads its lamps back from the document at each idle refresh. A
 * resize moves no key here but tells the descendants to lay themselves out, then repaints unless
 * the frame is being sized. The 3D pane works without the document: it places and shows a window
 * that it never deletes.
 */
#include "control/emulation/ui/emul_view.h"

#include <QPainter>
#include <QResizeEvent>
#include <utility>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_layout.h"
#include "control/emulation/core/emul_key_faces.h"
#include "control/emulation/ui/emul_frame.h"
#include "control/emulation/ui/emul_knobs.h"
#include "control/kernel/core/control_context.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace emul {
namespace {

const QColor kPaneBack(111, 130, 149);

int axes_of(const CEmulDoc& doc) { return doc.m_pContext ? doc.m_pContext->axisCount.load() : 3; }

// Keys in rows of `columns` over the pane's dialog area, from `top`.
QRect grid_place(int index, int columns, int rows, QRect area) {
    // Whole-number division leaves spare pixels unused at the right and bottom. With 8 columns,
    // 36-pixel rows and an area starting at (4, 4), index 10 lands in column 2 of row 1, its top
    // at 4 + 36 + 2 = 42 and its height 32.
    const int cellW = area.width() / columns, cellH = area.height() / rows;
    const int col = index % columns, row = index / columns;
    return QRect(area.x() + col * cellW + 2, area.y() + row * cellH + 2, cellW - 4, cellH - 4);
}

void send_to_descendants(QWidget* root, unsigned message) {
    for (QWidget* child : root->findChildren<QWidget*>()) ui::send_window_message(child, message, 0, 0, root);
}

}  // namespace

CEmulView::CEmulView(CEmulDoc& doc, QSize initial, QWidget* parent)
    : QWidget(parent), doc_(doc), m_rcInitial(QPoint(), initial), m_crBack(kPaneBack) {
    setProperty("emulInitialRect", m_rcInitial);
    // Qt no longer clears the pane before painting, so paintEvent() must fill the whole exposed
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(0, 0);
}

void CEmulView::SetBackground(QColor colour) {
    m_crBack = colour;
    update();
}

CEmulButton* CEmulView::Key(int id) const {
    const auto it = keys_.find(id);
    return it == keys_.end() ? nullptr : it->second;
}

CEmulButton* CEmulView::AddKey(int id, const QRect& place) {
    auto* key = new CEmulButton(id, this);
    key->setGeometry(place);
    const KeyFace face = key_face(id, axes_of(doc_));
    key->SetBitmaps(face.normal, face.pressed, 0, face.lit, face.flags, face.column);
    key->SetDispatch([this](int k, int pressed) { doc_.OnPanelKey(k, pressed); });
    // The map only finds keys; the pane owns them as their Qt parent. A second key with the same
    // id would replace the first here while both stayed on the pane.
    keys_[id] = key;
    return key;
}

CEmulFrame* CEmulView::ParentFrame() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CEmulFrame*>(w)) return frame;
    return nullptr;
}

void CEmulView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    send_to_descendants(this, UWM_EMUL_RELAYOUT);
    const CEmulFrame* frame = ParentFrame();
    if (RedrawsOnResize() && !(frame && frame->IsSizing())) repaint();
}

void CEmulView::paintEvent(QPaintEvent* event) { QPainter(this).fillRect(event->rect(), m_crBack); }

CEmulViewDataInput::CEmulViewDataInput(CEmulDoc& doc, QWidget* parent)
    : CEmulView(doc, QSize(kKeypadPaneWidth, kKeypadPaneHeight), parent) {
    const auto& keys = keypad_keys();
    const QRect area(4, 4, kKeypadPaneWidth - 8, kKeypadPaneHeight - 8);
    for (std::size_t i = 0; i < keys.size(); ++i) AddKey(keys[i], grid_place(static_cast<int>(i), 7, 8, area));
}

CEmulViewMachCtl::CEmulViewMachCtl(CEmulDoc& doc, QWidget* parent)
    : CEmulView(doc, QSize(kPanelPaneWidth, kPanelPaneHeight), parent) {
    const auto& keys = panel_keys();
    // Six rows of 36 pixels cover y 4 to 219, so `top` below becomes 225 and the knobs take the
    // remaining height less 4.
    const QRect area(4, 4, kPanelPaneWidth - 8, 6 * 36);
    for (std::size_t i = 0; i < keys.size(); ++i) AddKey(keys[i], grid_place(static_cast<int>(i), 8, 6, area));
    // The knobs below the keys: feed override on the left, hand wheel beside it.
    const int top = area.bottom() + 6, side = kPanelPaneHeight - top - 4;
    feed_ = new CEmulRotary(doc.m_pContext, this);
    feed_->Attach(make_emul_knob(this, CEmulRotary::kControl, CEmulRotary::kEdit, CEmulRotary::kUp, CEmulRotary::kDown,
                                 QRect(24, top, side, side)));
    wheel_ = new CEmulMpg(doc, this);
    wheel_->Attach(make_emul_knob(this, CEmulMpg::kControl, CEmulMpg::kEdit, CEmulMpg::kUp, CEmulMpg::kDown,
                                  QRect(40 + side, top, side, side)));
    UpdateLamps();
}

void CEmulViewMachCtl::UpdateLamps() {
    for (auto& [id, key] : keys_) key->SetLit(GetDocument().IsLampLit(id));
}

bool CEmulViewMachCtl::event(QEvent* e) {
    // from() gives null for ordinary Qt events, which go on to the base class. The screen pane
    // forwards this refresh after the document's own idle refresh returns true.
    if (auto* m = ui::WindowMessage::from(e); m && m->message() == ui::UWM_IDLE_REFRESH) {
        UpdateLamps();
        m->setResult(1);
        return true;
    }
    return CEmulView::event(e);
}

CEmulView3D::CEmulView3D(QWidget* window3d, QWidget* parent, ControlContext* ctx, Emul3DToolBarWiring toolBar)
    : QWidget(parent), window3d_(window3d), toolBar_(new CDlgEmul3DToolBar(ctx, std::move(toolBar), this)) {
    if (window3d_) {
        window3d_->show();
        window3d_->raise();  // over the main frame's client, made before it
    } else {
        // With nothing to drive the bar stays out of sight; the frame's keys
        // may still ask it for a click mode to cancel.
        toolBar_->hide();
    }
}

CEmulView3D::~CEmulView3D() {
    // Hiding the 3D window and deleting the bar move the focus, and the main
    // frame's command states then ask for this pane's bar: it must read as
    // gone before it goes.
    delete std::exchange(toolBar_, nullptr);
    // The window is only hidden, so it must outlive this pane.
    if (window3d_) window3d_->hide();
}

void CEmulView3D::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (toolBar_) toolBar_->setGeometry(0, 0, std::min(kToolBarWidth, width()), height());
    if (window3d_) {
        // mapTo() needs an ancestor of this pane, so a parented 3D window must live in the same
        // top-level window; one without a parent is placed from (0, 0).
        const QPoint origin = window3d_->parentWidget() ? mapTo(window3d_->window(), QPoint()) : QPoint();
        const int bar = std::min(kToolBarWidth, width());
        // A pane 500 wide gives the window 461 beside the bar's 39; a pane 20 wide gives the bar
        // 20 and the window 0 rather than -19.
        window3d_->setGeometry(origin.x() + bar, origin.y(), std::max(0, width() - kToolBarWidth), height());
    }
    update();
}

// Without a 3D window the pane shows only its placeholder picture, centred.
void CEmulView3D::paintEvent(QPaintEvent*) {
    if (window3d_) return;
    QPainter p(this);
    p.fillRect(rect(), QColor(111, 130, 149));
    const QRect area = rect();
    const QRect picture(0, 0, std::min(220, area.width() - 8), std::min(120, area.height() - 8));
    if (picture.width() <= 0 || picture.height() <= 0) return;
    // In a 400 by 300 pane the centres (199, 149) and (109, 59) differ by (90, 90), the corner of
    // a centred 220 by 120 picture.
    const QRect placed(area.center() - picture.center(), picture.size());
    p.fillRect(placed, QColor(60, 70, 82));
    p.setPen(QColor(200, 210, 220));
    // A one-pixel outline reaches one pixel past the rectangle's right and bottom edges, so it is
    // shrunk by one to stay on the picture.
    p.drawRect(placed.adjusted(0, 0, -1, -1));
    p.drawText(placed, Qt::AlignCenter, tr("3D machine\nnot available"));
}

}  // namespace emul
