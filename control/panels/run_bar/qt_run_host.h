#pragma once
// The program's run host: the message bar is the run message window, and
// the run thread's sends become blocking calls into the user-interface
// thread.
//
// Why no send can deadlock: a send from the run thread is put on this
// host's own locked queue and a wake-up event is posted to the host; the
// run thread then waits on a condition variable (never holding the queue
// lock while it waits, and holding no kernel lock when it sends). The queue
// is drained by the wake-up event in any event loop of the user-interface
// thread (the main loop, a modal dialog's loop) and directly by
// PumpMessages, which every wait of the user-interface thread for the run
// (run_wait_idle, the wait for the end of jog mode, the message bar's
// waits) calls - so a user-interface thread that waits for RUN_RUNNING to
// clear still answers the run thread's UWM_RUN_FINISHED. Nothing the bar
// does for a message waits for the run thread. A send made on the
// user-interface thread is handled at once. When the host goes, what is
// queued is still answered and later senders get 0 (the end of a run is
// then completed by its sender).
//
// The run thread keeps the message window it started with until the run's
// end is handed over: the host must outlive every run it started.

#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "control/kernel/run/run_host.h"
#include "control/kernel/run/run_messages.h"

class CDlgMsg;
class RunProgress;

class QtRunHost : public QObject, public RunHost, public RunMessageWindow {
    Q_OBJECT
public:
    explicit QtRunHost(QObject* parent = nullptr);
    ~QtRunHost() override;

    void SetBar(CDlgMsg* bar) { bar_ = bar; }
    CDlgMsg* Bar() const { return bar_.data(); }

    // RunHost
    RunMessageWindow* MessageWindow() override { return this; }
    Pumped PumpMessages() override;
    // Reads the running machine's positions, then waits a little (real
    // time) for the next send.
    void IdleProcessing() override;
    void PostQuit(int code) override;
    void FocusMainWindow() override;
    void PauseAtStart(ControlContext* ctx) override;
    void SetMessageBarText(const std::string& text) override;
    void ShowProgramMessage(const std::string& text) override;
    void SetInfoMode(int mode) override;
    bool AutoSaveDocuments() override;
    void KeepSystemAwake(bool on) override;
    // The sound thread stops what plays; the beep goes to the desktop.
    void StopSound() override;
    void Beep() override;
    // The progress window (see run_progress.h); any thread.
    void ProgressBegin(const std::string& text, bool showNow) override;
    void ProgressUpdate(int percent) override;
    bool ProgressShown() override;
    bool ProgressCancelled() override;
    void ProgressEnd() override;
    RunProgress& Progress() { return *progress_; }
    // The verification window (hooks of the main frame; unset: nothing).
    void ShowVerifyView() override {
        if (showVerifyView) showVerifyView();
    }
    void InstallRecordingHooks(ControlContext* ctx) override {
        if (installRecordingHooks) installRecordingHooks(ctx);
    }
    void FinishRecording(ControlContext* ctx) override {
        if (finishRecording) finishRecording(ctx);
    }

    // RunMessageWindow
    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // Hooks of the main frame: program messages (a message box there) and
    // the focus. Unset: messages are kept (ProgramMessages) and logged.
    std::function<void(const std::string&)> showProgramMessage;
    std::function<void()> focusMainWindow;
    // Hooks of the application: the displays' mode, the autosave before a
    // run (false: the run does not start), the idle inhibitor. Unset: the
    // run goes on without them.
    std::function<void(int)> setInfoMode;
    std::function<bool()> autoSaveDocuments;
    std::function<void(bool)> keepSystemAwake;
    std::function<void()> showVerifyView;
    std::function<void(ControlContext*)> installRecordingHooks;
    std::function<void(ControlContext*)> finishRecording;
    std::vector<std::string> ProgramMessages() const;

protected:
    bool event(QEvent* event) override;

private:
    struct Request {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        bool posted;
        bool done = false;
        intptr_t result = 0;
    };
    // Handles everything queued so far; true when there was something.
    bool Drain();
    // Answers a send (its sender wakes) or frees a post.
    void Complete(Request* r, intptr_t result);
    intptr_t Handle(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void Wake();

    QPointer<CDlgMsg> bar_;
    mutable std::mutex mutex_;
    std::condition_variable handled_;
    std::condition_variable arrived_;
    std::deque<Request*> queue_;
    bool closing_ = false;
    std::atomic<int> senders_{0};
    std::atomic<bool> quit_{false};
    std::vector<std::string> messages_;
    RunProgress* progress_;
};
