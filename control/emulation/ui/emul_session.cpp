#include "control/emulation/ui/emul_session.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include "control/emulation/ui/emul_screens.h"

namespace emul {

EmulSession::EmulSession(const EmulPaths& paths, ControlContext* ctx, std::unique_ptr<EmulHost> host, QMdiArea* client,
                         int layout, EmulFrameWiring wiring)
    : host_(std::move(host)) {
    doc_ = std::make_unique<CEmulDoc>(paths, ctx, *host_, make_emul_screen);
    doc_->OnNewDocument();
    auto* frame = new CEmulFrame(*doc_, layout, std::move(wiring));
    frame->setWindowTitle(QString::fromStdString(doc_->Title()));
    frame_ = frame;
    if (client) {
        window_ = client->addSubWindow(frame, Qt::FramelessWindowHint);
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        window_->showMaximized();
    } else {
        frame->resize(1000, 700);
        frame->show();
    }
    // The screen object draws into the panes: they exist now.
    doc_->SetScreen(doc_->m_nScreen, doc_->m_nMode, true);
    if (CEmulScrn* screen = doc_->Screen()) screen->Layout();
    frame->setFocus();
}

EmulSession::~EmulSession() {
    // The frame and its panes use the document: they go first.
    if (window_) {
        window_->setWidget(nullptr);
        delete window_;
    }
    delete frame_;
    doc_.reset();
}

QWidget* EmulSession::ScreenWindow() const { return frame_ ? frame_->ScreenView() : nullptr; }

void EmulSession::Maximise() {
    if (!window_) return;
    window_->showMaximized();
    BringToFront();
    // A window shown just before is activated by the client area once the
    // events have been handled: the emulation comes back in front after it.
    QTimer::singleShot(0, window_, [this] { BringToFront(); });
}

void EmulSession::BringToFront() {
    if (!window_) return;
    if (QMdiArea* area = window_->mdiArea()) area->setActiveSubWindow(window_);
    window_->raise();
    if (frame_) frame_->setFocus();
}

}  // namespace emul
