#include "control/panels/run_bar/qt_run_host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <chrono>
#include <thread>

#include "control/kernel/run/chain.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_thread.h"
#include "control/kernel/machine/sound_thread.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/panels/run_bar/run_progress.h"

namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
constexpr auto kIdleWait = std::chrono::milliseconds(2);
constexpr const char* kProgramPaused = "Program Paused";

}  // namespace

QtRunHost::QtRunHost(QObject* parent) : QObject(parent), progress_(new RunProgress(this)) {}

QtRunHost::~QtRunHost() {
    if (&run_host() == this) run_set_host(nullptr);
    // What the run thread queued before the host went is still answered:
    // the end of a run must be completed and a chain record consumed.
    std::deque<Request*> left;
    {
        std::lock_guard guard(mutex_);
        closing_ = true;
        left.swap(queue_);
    }
    for (Request* r : left) Complete(r, Handle(r->message, r->wParam, r->lParam));
    handled_.notify_all();
    arrived_.notify_all();
    while (senders_.load() > 0) std::this_thread::yield();
}

bool QtRunHost::event(QEvent* event) {
    if (event->type() != kWakeEvent) return QObject::event(event);
    Drain();
    return true;
}

void QtRunHost::Wake() { QCoreApplication::postEvent(this, new QEvent(kWakeEvent)); }

intptr_t QtRunHost::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (QThread::currentThread() == thread()) return Handle(message, wParam, lParam);
    ++senders_;
    intptr_t result = 0;
    bool queued = false;
    {
        Request request{message, wParam, lParam, false};
        std::unique_lock lock(mutex_);
        if (!closing_) {
            queued = true;
            queue_.push_back(&request);
            arrived_.notify_all();
            lock.unlock();
            Wake();
            lock.lock();
            handled_.wait(lock, [&] { return request.done || closing_; });
            result = request.result;
        }
    }
    // The host is going: the end of a run is completed here rather than
    // never (as the kernel does when there is no window at all).
    if (!queued && message == UWM_RUN_FINISHED) run_finished(reinterpret_cast<ControlContext*>(lParam));
    --senders_;
    return result;
}

bool QtRunHost::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    {
        std::lock_guard guard(mutex_);
        if (closing_) return false;
        queue_.push_back(new Request{message, wParam, lParam, true});
    }
    arrived_.notify_all();
    Wake();
    return true;
}

bool QtRunHost::Drain() {
    bool any = false;
    for (;;) {
        Request* r = nullptr;
        {
            std::lock_guard guard(mutex_);
            if (queue_.empty()) return any;
            r = queue_.front();
            queue_.pop_front();
        }
        any = true;
        Complete(r, Handle(r->message, r->wParam, r->lParam));
    }
}

void QtRunHost::Complete(Request* r, intptr_t result) {
    if (r->posted) {
        delete r;
        return;
    }
    {
        std::lock_guard guard(mutex_);
        r->result = result;
        r->done = true;
    }
    handled_.notify_all();
}

intptr_t QtRunHost::Handle(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (bar_) return bar_->HandleRunMessage(message, wParam, lParam);
    // No bar (yet, or any more): the end of a run must still be completed
    // and a chain record consumed; the rest has nobody to show it.
    switch (message) {
    case UWM_RUN_FINISHED: run_finished(reinterpret_cast<ControlContext*>(lParam)); return 0;
    case UWM_RUN_QUERY: return 0;  // only the bar proves to be the bar
    case UWM_RUN_CHAIN: {
        const ControlContext* running = CRunThread::Instance().Context();
        chain_handle_request(reinterpret_cast<ChainHandOver*>(lParam), running && running->HasRunFlags(RUN_RUNNING));
        return 0;
    }
    default: return 0;
    }
}

RunHost::Pumped QtRunHost::PumpMessages() {
    if (quit_.load()) return Pumped::Quit;
    const bool drained = Drain();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (quit_.load()) return Pumped::Quit;
    return drained ? Pumped::Handled : Pumped::Nothing;
}

// The positions of the running machine are read here as well as by the
// position readout's thread: a wait for the run must not depend on a window
// that may not exist yet (or any more), or the run's moves would never be
// seen to end. Then a short real wait that a send from the run thread cuts
// short.
void QtRunHost::IdleProcessing() {
    if (ControlContext* ctx = CRunThread::Instance().Context()) {
        ctl_update_positions(ctx);
        ctl_publish_positions_if_changed(ctx);
    }
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, kIdleWait, [this] { return !queue_.empty() || closing_; });
}

void QtRunHost::PostQuit(int code) {
    quit_ = true;
    QCoreApplication::exit(code);
}

void QtRunHost::FocusMainWindow() {
    if (focusMainWindow) focusMainWindow();
}

void QtRunHost::PauseAtStart(ControlContext*) {
    const auto& translate = kernel_services().translate;
    if (bar_) bar_->EnterPause(translate ? translate(kProgramPaused) : kProgramPaused, true, true);
}

void QtRunHost::SetMessageBarText(const std::string& text) {
    if (bar_) bar_->SetMessageBarText(text);
}

void QtRunHost::ShowProgramMessage(const std::string& text) {
    {
        std::lock_guard guard(mutex_);
        messages_.push_back(text);
    }
    if (showProgramMessage) showProgramMessage(text);
}

std::vector<std::string> QtRunHost::ProgramMessages() const {
    std::lock_guard guard(mutex_);
    return messages_;
}

void QtRunHost::SetInfoMode(int mode) {
    if (setInfoMode) setInfoMode(mode);
}

bool QtRunHost::AutoSaveDocuments() { return autoSaveDocuments ? autoSaveDocuments() : true; }

void QtRunHost::KeepSystemAwake(bool on) {
    if (keepSystemAwake) keepSystemAwake(on);
}

void QtRunHost::StopSound() { sound_stop(false); }

// Called on the run thread: the desktop's beep is made on the
// user-interface thread.
void QtRunHost::Beep() {
    QMetaObject::invokeMethod(
        this, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

void QtRunHost::ProgressBegin(const std::string& text, bool showNow) { progress_->Begin(text, showNow); }

void QtRunHost::ProgressUpdate(int percent) { progress_->Update(percent); }

bool QtRunHost::ProgressShown() { return progress_->Shown(); }

bool QtRunHost::ProgressCancelled() { return progress_->Cancelled(); }

void QtRunHost::ProgressEnd() { progress_->End(); }
