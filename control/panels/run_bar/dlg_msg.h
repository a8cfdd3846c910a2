#pragma once
// The message bar: the run message window of the program. Between runs it
// shows the machine's identification line; during a run the run's status
// texts; and it owns the program pause (Continue/F5, Stop, the interlock
// watch every 250 ms, the return to the pause position before resuming).

#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <string>

#include "control/kernel/core/bitset512.h"
#include "control/panels/dialogs/bar_dialog.h"

struct ControlContext;
class CBtnMessage;
class QPushButton;
class QShortcut;

// Set while a pause stands (the application's paused state).
bool app_paused();

class CDlgMsg : public CBarDialog {
    Q_OBJECT
public:
    enum : int { IDC_CONTINUE = 1160, IDC_STOP = 1161, IDC_MESSAGE = 1162, kPauseTimerMs = 250 };

    explicit CDlgMsg(ControlContext* ctx, QWidget* parent = nullptr);
    ~CDlgMsg() override;

    int CreateBar();
    // Answers the run machinery's messages (user-interface thread).
    intptr_t HandleRunMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    void EnterPause(const std::string& text, bool useStoredText, bool startCheck);
    // 1 when a standing pause ended (acts as Continue); 0 without a pause.
    int ResumeFromPause();
    void RefreshPause();
    void OnContinue();
    void OnStop();
    // The prompt while a run goes ("Running '...'"); empty: the
    // identification line again.
    void SetMessageBarText(const std::string& text);
    // The machine's identification line: the bar's text between runs.
    void SetIdentificationLine(const std::string& line);
    const std::string& IdentificationLine() const { return identLine_; }
    // Kind, model and serial number of the machine (done at the first
    // restore of the layout).
    void BuildIdentificationLine();

    CBtnMessage* MessageButton() const { return message_; }
    QPushButton* ContinueButton() const { return continue_; }
    QPushButton* StopButton() const { return stop_; }
    // F5 anywhere in the main window continues a standing pause.
    QShortcut* ContinueKey() const { return continueKey_; }
    bool Paused() const { return timer_.isActive() || ending_; }
    int BlockingShown() const { return blockingShown_; }

    // Hooks the program fills: the pause sound, the jog panel's activation,
    // the resume dialog (true: OK, the axes are back), focus to the main
    // window. Unset: no sound, no jog, no dialog (stay paused), nothing.
    std::function<void(const std::string& path)> playSound;
    std::function<void()> activateJog;
    std::function<bool(const std::array<double, 4>& resume)> resumeDialog;
    std::function<void()> focusMainWindow;
    // UWM_IDLE_REFRESH: the main frame's status bar shows its idle prompt.
    std::function<void()> idleRefresh;
    // The back-end device's drive type word (unset: 0, standard drives).
    std::function<int()> driveType;
    std::string soundPath;  // "Pause.wav" in the data folder

protected:
    // The window messages of the run machinery and the main frame.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowStatus(uintptr_t colour, intptr_t lParam);
    void ReadSettingsOnce();
    void SaveResumePosition();
    bool PausedByJoggingPause() const;
    void EndPause(bool resume);
    // Pumps the run messages and the user-interface thread's events until
    // `done`; false when the operator stopped meanwhile.
    bool WaitPumping(const std::function<bool()>& done);
    bool WithinResumeTolerance();
    bool ReturnToResumePosition();
    void TakeProgramPosition();
    void StayPaused();
    void FinishPause(bool resume);
    void FocusMain();

    ControlContext* ctx_;
    CBtnMessage* message_;
    QPushButton* continue_;
    QPushButton* stop_;
    QShortcut* continueKey_;
    QTimer timer_;
    bool settingsRead_ = false;
    int resetOutputsOnHold_ = 0;
    double resumeTolerance_ = 0.002;
    bool startCheck_ = false;
    BitSet512 pausedOutputs_;
    std::string storedText_;
    int storedColour_ = 0;
    bool returnRequired_ = false;
    int blockingShown_ = -1;
    std::array<double, 4> resume_{};
    std::string identLine_;
    bool identBuilt_ = false;
    bool ending_ = false;
    bool stopRequested_ = false;
};
