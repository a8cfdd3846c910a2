#include "control/emulation/ui/emul_frame.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_layout.h"
#include "control/panels/small_windows/dlg_emul_colors.h"

namespace emul {
namespace {

QSplitter* make_splitter(Qt::Orientation orientation, QWidget* parent) {
    auto* splitter = new QSplitter(orientation, parent);
    splitter->setChildrenCollapsible(true);
    splitter->setHandleWidth(CEmulFrame::kSplitterHandle);
    splitter->setOpaqueResize(true);
    return splitter;
}

// The size a splitter's first pane gets; the last takes the rest.
void size_first(QSplitter* splitter, std::optional<int> first, bool horizontal) {
    const int total = (horizontal ? splitter->width() : splitter->height()) - splitter->handleWidth();
    const int head = first ? std::min(*first, std::max(0, total)) : 0;
    splitter->setSizes({head, std::max(0, total - head)});
}

}  // namespace

int emulation_virtual_key(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

CEmulFrame::CEmulFrame(CEmulDoc& doc, int layout, EmulFrameWiring wiring, QWidget* parent)
    : QWidget(parent), doc_(doc), wiring_(std::move(wiring)), m_nLayout(layout) {
    setObjectName("EmulFrame");
    setFocusPolicy(Qt::StrongFocus);
    const bool rows = layout == 1;
    m_wndSplitter = make_splitter(rows ? Qt::Vertical : Qt::Horizontal, this);
    m_wndSplitter1 = make_splitter(rows ? Qt::Horizontal : Qt::Vertical, m_wndSplitter);
    m_wndSplitter2 = make_splitter(rows ? Qt::Horizontal : Qt::Vertical, m_wndSplitter);
    m_wndSplitter->addWidget(m_wndSplitter1);
    m_wndSplitter->addWidget(m_wndSplitter2);

    ScreenPaneWiring screenWiring = wiring_.screen;
    screenWiring.panel = [this]() -> QObject* { return panel_; };
    screen_ = new CEmulViewScrn(doc, screenWiring);
    keypad_ = new CEmulViewDataInput(doc);
    panel_ = new CEmulViewMachCtl(doc);
    view3d_ =
        new CEmulView3D(wiring_.window3d ? wiring_.window3d() : nullptr, nullptr, doc.m_pContext, wiring_.toolBar3d);
    // Layout 1: CRT and keypad above, 3D and panel below; any other value:
    // CRT over 3D on the left, keypad over panel on the right.
    m_wndSplitter1->addWidget(screen_);
    m_wndSplitter1->addWidget(rows ? static_cast<QWidget*>(keypad_) : view3d_);
    m_wndSplitter2->addWidget(rows ? static_cast<QWidget*>(view3d_) : keypad_);
    m_wndSplitter2->addWidget(panel_);
}

CEmulFrame::~CEmulFrame() {
    // The panes use the document; they go first. Their deletion moves the
    // focus, and the main frame's command states then ask for the panes:
    // they read as gone before they go.
    screen_ = nullptr;
    keypad_ = nullptr;
    panel_ = nullptr;
    view3d_ = nullptr;
    delete m_wndSplitter;
}

void CEmulFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_wndSplitter->setGeometry(rect());
    SizeSplitters();
}

// The splitters lay their panes out again when they are first shown: the
// sizes are given once more after that.
void CEmulFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    SizeSplitters();
    QMetaObject::invokeMethod(
        this,
        [this] {
            SizeSplitters();
            settled_ = true;
        },
        Qt::QueuedConnection);
}

void CEmulFrame::SizeSplitters() {
    m_bSizing = true;
    // At first every row and column has its creation size 0 and the last
    // one takes the room; later only the sized ones change, so what the
    // operator dragged stays.
    if (!settled_) {
        for (QSplitter* s : {m_wndSplitter, m_wndSplitter1, m_wndSplitter2})
            size_first(s, 0, s->orientation() == Qt::Horizontal);
    }
    const SplitterSizes sizes = splitter_sizes(m_nLayout, width(), height());
    const bool rows = m_nLayout == 1;
    // The outer splitter first: it gives the inner ones their sizes.
    if (sizes.outer) size_first(m_wndSplitter, sizes.outer, !rows);
    if (sizes.inner1) size_first(m_wndSplitter1, sizes.inner1, rows);
    if (sizes.inner2) size_first(m_wndSplitter2, sizes.inner2, rows);
    m_bSizing = false;
}

bool CEmulFrame::RequestClose() {
    m_bOpen = false;
    if (wiring_.running && wiring_.running()) {
        if (wiring_.refuse) wiring_.refuse("You must stop running or verifying the program first.");
        // The frame stays: the GRAPH screen goes on drawing.
        m_bOpen = true;
        return false;
    }
    closing_ = true;
    if (wiring_.closed) wiring_.closed();
    return true;
}

void CEmulFrame::closeEvent(QCloseEvent* event) {
    if (closing_ || RequestClose())
        event->accept();
    else
        event->ignore();
}

void CEmulFrame::ChooseColors() {
    CDlgEmulColors dialog(this);
    dialog.scheme = screen_->ColorScheme();
    if (dialog.exec() == QDialog::Accepted) screen_->ApplyColorScheme(dialog.scheme);
}

bool CEmulFrame::OnCommand(unsigned id) {
    if (id == kCommandClose) {
        RequestClose();
        return true;
    }
    if (id == kCommandColors) {
        ChooseColors();
        return true;
    }
    return false;
}

bool CEmulFrame::RouteKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    // Accelerators with Control or Alt stay the application's (Ctrl+Space
    // stops a run through the keyboard hook before this is asked).
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
    // The 3D bar's buttons take no focus, so its Escape arrives here: while
    // one of its click modes is on, Escape cancels that mode rather than
    // resetting the emulated control.
    if (qtKey == Qt::Key_Escape && view3d_ && view3d_->ToolBar() && view3d_->ToolBar()->CancelClickMode()) return true;
    if (const int vk = emulation_virtual_key(qtKey)) {
        doc_.OnKeyboardKey(vk + 255);
        return true;
    }
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    // Characters are the emulation's, mapped or not.
    doc_.OnKeyboardKey(static_cast<unsigned char>(text.at(0).toLatin1()));
    return true;
}

void CEmulFrame::keyPressEvent(QKeyEvent* event) {
    if (RouteKey(event->key(), event->modifiers(), event->text()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool CEmulFrame::event(QEvent* e) {
    // Keys the emulation takes are no shortcuts of the main window.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        const bool routed =
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            (emulation_virtual_key(key->key()) || (!key->text().isEmpty() && key->text().at(0).isPrint()));
        if (routed) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

}  // namespace emul
