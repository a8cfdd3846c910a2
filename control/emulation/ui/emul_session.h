#pragma once
// The emulation while it is open: its document and its frame in a
// borderless, maximised sub-window of the main frame's client area. The
// main frame makes one to switch to the emulation and drops it to return.

#include <QPointer>
#include <memory>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/ui/emul_frame.h"

class QMdiArea;
class QMdiSubWindow;

namespace emul {

class EmulSession {
public:
    // Opens the document (its stored program, screen and mode) and the
    // frame in `client` (standing free without one) with `layout`.
    EmulSession(const EmulPaths& paths, ControlContext* ctx, std::unique_ptr<EmulHost> host, QMdiArea* client,
                int layout, EmulFrameWiring wiring);
    ~EmulSession();
    EmulSession(const EmulSession&) = delete;
    EmulSession& operator=(const EmulSession&) = delete;

    CEmulDoc& Document() { return *doc_; }
    CEmulFrame* Frame() const { return frame_; }
    // The CRT pane, where the application's messages for the emulation go.
    QWidget* ScreenWindow() const;
    // Shown maximised and in front of every other window of the client area.
    void Maximise();

private:
    void BringToFront();

    std::unique_ptr<EmulHost> host_;
    std::unique_ptr<CEmulDoc> doc_;
    QPointer<QMdiSubWindow> window_;
    QPointer<CEmulFrame> frame_;
};

}  // namespace emul
