#pragma once
// What run control needs of the user-interface side: the message window of
// runs, the thread's message loop for waits, focus, the message bar's start
// check and text, program messages, the progress window, the verification
// view's recording, sounds and the system's sleep. The program's windows
// install their host; without one the kernel runs headless (see
// headless_run_host.h).
//
// Every call but MessageWindow() is made on the user-interface thread,
// except where noted.

#include <string>

class RunMessageWindow;
struct ControlContext;

class RunHost {
public:
    enum class Pumped { Nothing, Handled, Quit };

    virtual ~RunHost() = default;

    // The message bar, or null while it does not exist. Any thread.
    virtual RunMessageWindow* MessageWindow() = 0;
    // Handles the waiting messages of the user-interface thread.
    virtual Pumped PumpMessages() = 0;
    virtual void IdleProcessing() {}
    virtual void PostQuit(int /*code*/) {}

    virtual void FocusMainWindow() {}
    virtual bool HasFocusWindow() { return true; }
    // The message bar's check before a run: pauses the run (RUN_PAUSED)
    // while something blocks it.
    virtual void PauseAtStart(ControlContext* /*ctx*/) {}
    virtual void SetMessageBarText(const std::string& /*text*/) {}
    // Saves the modified documents when the settings ask for it; false
    // when that failed.
    virtual bool AutoSaveDocuments() { return true; }
    // A program message ("~" is a line break); silent while the emulated
    // control's screen is open.
    virtual void ShowProgramMessage(const std::string& /*text*/) {}
    virtual void SetInfoMode(int /*mode*/) {}
    virtual void KeepSystemAwake(bool /*on*/) {}
    virtual void StopSound() {}
    // A default beep; called on the run thread.
    virtual void Beep() {}

    // The progress window of long operations.
    virtual void ProgressBegin(const std::string& /*text*/, bool /*showNow*/) {}
    virtual void ProgressUpdate(int /*percent*/) {}
    virtual bool ProgressShown() { return false; }
    virtual bool ProgressCancelled() { return false; }
    virtual void ProgressEnd() {}

    // The verification view: shown at the start of a verify run, which
    // then records the executed moves until the run ends.
    virtual void ShowVerifyView() {}
    virtual void InstallRecordingHooks(ControlContext* /*ctx*/) {}
    virtual void FinishRecording(ControlContext* /*ctx*/) {}
};

// The host in force: the installed one, else the headless host.
RunHost& run_host();
// Null puts the headless host back.
void run_set_host(RunHost* host);
