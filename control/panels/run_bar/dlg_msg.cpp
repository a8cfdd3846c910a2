/*
 * Handles the operator's side of a run in the message bar: status texts, the pause with Continue
 * and Stop, and the way back into the run. Messages from the run arrive as window messages and
 * either show a text or enter a pause. While it stands, a timer watches the stop code and whatever
 * blocks resuming. Ending it may mean asking the operator and moving the axes back, after which
 * the run resumes, stops or stays paused. An active timer marks a standing pause, ending_ one
 * being ended; both guard against re-entry, because the waits pump messages.
 */
#include "control/panels/run_bar/dlg_msg.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <cmath>
#include <cstdlib>

#include "control/kernel/run/chain.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/emulation_screen.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/core/queue_node.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_host.h"
#include "control/kernel/run/run_messages.h"
#include "control/kernel/run/run_thread.h"
#include "control/kernel/core/setting_readers.h"
#include "control/kernel/machine/control_status.h"
#include "control/panels/run_bar/btn_message.h"
#include "control/panels/run_bar/ident_line.h"
#include "control/panels/run_bar/pause_check.h"
#include "platform/time/clock.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

constexpr int kTemplateId = 155;
constexpr double kReturnFeed = 30.0;
constexpr const char* kProductLine = "CNC Control";
constexpr uint32_t kWaitNapMs = 5;
// Atomic, so app_paused() may be asked from another thread than the one that pauses.
std::atomic<bool> g_appPaused{false};

const char* text_of(intptr_t lParam) { return lParam ? reinterpret_cast<const char*>(lParam) : ""; }

}  // namespace

bool app_paused() { return g_appPaused.load(); }

CDlgMsg::CDlgMsg(ControlContext* ctx, QWidget* parent)
    : CBarDialog(kTemplateId, parent),
      ctx_(ctx),
      message_(new CBtnMessage(this)),
      continue_(new QPushButton(tr("Continue"), this)),
      stop_(new QPushButton(tr("Stop"), this)),
      continueKey_(new QShortcut(QKeySequence(Qt::Key_F5), this)) {
    // The hint says "Press F5 to Continue": that holds wherever the focus is
    // in the main window, not only on the bar. Off between pauses, so F5
    // stays free for the rest of the program.
    continueKey_->setContext(Qt::WindowShortcut);
    continueKey_->setEnabled(false);
    connect(continueKey_, &QShortcut::activated, this, [this] {
        // The shortcut stays enabled for the whole pause, while Continue is hidden whenever
        // something blocks resuming.
        if (continue_->isVisible()) OnContinue();
    });
    continue_->setObjectName("continue");
    stop_->setObjectName("stop");
    continue_->hide();
    stop_->hide();
    timer_.setInterval(kPauseTimerMs);
    connect(&timer_, &QTimer::timeout, this, &CDlgMsg::RefreshPause);
    connect(continue_, &QPushButton::clicked, this, &CDlgMsg::OnContinue);
    connect(stop_, &QPushButton::clicked, this, &CDlgMsg::OnStop);
    message_->LoadColours("", "");
    resize(714, 40);
}

CDlgMsg::~CDlgMsg() {
    // A pause that stands when the bar goes ends without resuming.
    if (timer_.isActive()) {
        timer_.stop();
        FinishPause(false);
    }
}

int CDlgMsg::CreateBar() { return Create(BAR_TOP); }

void CDlgMsg::resizeEvent(QResizeEvent*) {
    const int h = height();
    const QSize button(70, std::max(10, h - 8));
    continue_->setGeometry(2, (h - button.height()) / 2 + 1, button.width(), button.height());
    stop_->setGeometry(2 + button.width(), (h - button.height()) / 2 + 1, button.width() - 8, button.height());
    message_->setGeometry(80, 3, std::max(1, width() - 80 - 1), std::max(1, h - 6));
}

void CDlgMsg::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_F5 || key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The key is used up even when Continue is hidden, so Return cannot reach the dialog's
        // default handling.
        if (continue_->isVisible()) OnContinue();
        return;
    }
    if (key == Qt::Key_Escape) {
        if (stop_->isVisible()) OnStop();
        return;  // the bar itself never closes by Escape
    }
    CBarDialog::keyPressEvent(event);
}

bool CDlgMsg::event(QEvent* event) {
    ui::WindowMessage* m = ui::WindowMessage::from(event);
    if (m == nullptr) return CBarDialog::event(event);
    const unsigned id = m->message();
    // Relies on the run's message ids lying in one block between these two. An id inside it
    // without a case of its own is answered with 0.
    if (id >= UWM_RUN_STATUS && id <= UWM_RUN_CHAIN) {
        m->setResult(HandleRunMessage(id, m->wParam(), m->lParam()));
        return true;
    }
    if (id == ui::UWM_SAVE_LAYOUT) {
        // Built once, at the first of these messages with wParam 0.
        if (m->wParam() == 0 && !identBuilt_) BuildIdentificationLine();
        return true;
    }
    if (id == ui::UWM_IDLE_REFRESH) {
        if (idleRefresh) idleRefresh();
        return true;
    }
    return CBarDialog::event(event);
}

void CDlgMsg::BuildIdentificationLine() {
    identBuilt_ = true;
    const MachineIdentity machine = read_machine_identity(ctx_, driveType ? driveType() : 0);
    std::string kind = machine_kind(machine);
    if (const auto& translate = kernel_services().translate) kind = translate(kind);
    SetIdentificationLine(identification_line(kind, machine, kProductLine));
}

intptr_t CDlgMsg::HandleRunMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // What lParam points to depends on the message: a text for status and pause, the context for
    // finished, a hand-over record for chain. Sender and case must agree on the type.
    switch (message) {
    case UWM_RUN_STATUS: ShowStatus(wParam, lParam); return 0;
    case UWM_RUN_PAUSE: EnterPause(text_of(lParam), true, false); return 0;
    case UWM_RUN_FINISHED:
        if (emulation_screen().IsOpen()) emulation_screen().RunFinished();
        run_finished(reinterpret_cast<ControlContext*>(lParam));
        return 0;
    case UWM_RUN_QUERY: return RUN_QUERY_ANSWER;
    case UWM_RUN_CHAIN:
        chain_handle_request(reinterpret_cast<ChainHandOver*>(lParam), ctl_live_status(ctx_).HasRunFlags(RUN_RUNNING));
        return 0;
    default: return 0;
    }
}

// An empty text clears as no text does: the run clears its status that way
// when a waiting command ends, and the bar then shows its default text
// rather than an empty box.
void CDlgMsg::ShowStatus(uintptr_t colour, intptr_t lParam) {
    if (lParam == 0 || *text_of(lParam) == '\0') {
        message_->ShowDefault(false);
        storedText_.clear();
        return;
    }
    // With the emulation screen open the text goes there, and the bar and its stored text stay as
    // they were.
    if (emulation_screen().IsOpen()) {
        emulation_screen().ShowStatusText(static_cast<int>(colour), text_of(lParam));
        return;
    }
    // Kept beside the button because a pause adds its hint to this text and shows it again after a
    // blocking message.
    storedText_ = text_of(lParam);
    storedColour_ = static_cast<int>(colour);
    message_->SetMessage(QString::fromStdString(storedText_), storedColour_);
}

void CDlgMsg::SetMessageBarText(const std::string& text) {
    // An empty text brings back the identification line.
    message_->SetText(QString::fromStdString(text.empty() ? identLine_ : text));
}

void CDlgMsg::SetIdentificationLine(const std::string& line) {
    identLine_ = line;
    setWindowTitle(QString::fromStdString(line));
    message_->SetText(QString::fromStdString(line));
}

void CDlgMsg::ReadSettingsOnce() {
    // Read at the first pause and then kept, so a later change of these settings does not reach
    // this bar.
    if (settingsRead_) return;
    settingsRead_ = true;
    resetOutputsOnHold_ = std::atoi(ctl_read_setting_text("ResetOutputsOnFeedhold", 32, "0").c_str());
    resumeTolerance_ = std::atof(ctl_read_setting_text("ResumePositionTol", 32, "0.002").c_str());
}

// Sets the paused state and shows the text, then goes one of two ways. A start check tries to go
// on at once and has no place to return to; an ordinary pause saves the position to resume from.
// If the start check cannot go on, it becomes a standing pause like the other.
void CDlgMsg::EnterPause(const std::string& text, bool useStoredText, bool startCheck) {
    ReadSettingsOnce();
    startCheck_ = startCheck;
    stopRequested_ = false;
    // -1 means no state shown yet, so the first RefreshPause sets up Continue and the text.
    blockingShown_ = -1;
    // Taken before the outputs may be switched off below; FinishPause sets them again from this
    // value.
    pausedOutputs_ = ctl_outputs_state(ctx_);
    g_appPaused = true;
    ctl_set_run_flags(ctx_, RUN_PAUSED, 1);
    // The text on the bar is preferred to the one passed in, but only while a message is really
    // showing.
    const bool stored = useStoredText && message_->MessageShown() && !storedText_.empty();
    const std::string shown = pause_text_with_hint(stored ? storedText_ : text);
    storedColour_ = stored ? storedColour_ : 0;
    storedText_ = shown;
    message_->SetMessage(QString::fromStdString(shown), storedColour_);
    if (!startCheck && playSound && !soundPath.empty()) playSound(soundPath);
    if (startCheck) {
        returnRequired_ = false;
        timer_.start();  // a pause stands until the check below ends it
        // Already resumed: leave before Stop, F5 and the jog panel are brought up for a pause that
        // is over.
        if (ResumeFromPause()) return;
    } else {
        SaveResumePosition();
        returnRequired_ = true;
    }
    if (ctl_live_status(ctx_).HasRunFlags(RUN_HOLD_BUTTON) && resetOutputsOnHold_) ctl_outputs_off(ctx_);
    timer_.start();
    stop_->show();
    continueKey_->setEnabled(true);
    // Posted: the jog panel opens once the pause stands.
    if (((ctl_live_status(ctx_).state & STATE_RUN_400) || PausedByJoggingPause()) && activateJog)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (activateJog) activateJog();
            },
            Qt::QueuedConnection);
    // Done at once, so Continue need not wait for the first timer tick.
    RefreshPause();
}

// A pause command with its flag set: the program itself lets the operator
// jog and takes the position it finds afterwards.
bool CDlgMsg::PausedByJoggingPause() const { return ctl_paused_by_jogging_pause(ctx_); }

// A pause between moves resumes at the end of the last move. A hold from the
// hold button stops a move part way: the run resumes where it stopped, not at
// the end of the move before it, which lies behind the axes on the path.
void CDlgMsg::SaveResumePosition() {
    double target[4] = {};
    const bool heldPartWay = ctl_live_status(ctx_).HasRunFlags(RUN_HOLD_BUTTON);
    // The measured position also serves when no target can be had. Entries past the axis count
    // become 0: with three axes the fourth is 0.0.
    if (heldPartWay || !ctl_get_target_position(ctx_, target)) {
        ctl_update_positions(ctx_);
        for (int i = 0; i < 4; ++i)
            target[i] = i < ctl_live_status(ctx_).axisCount ? ctl_status(ctx_).axes[i].position : 0.0;
    }
    for (int i = 0; i < 4; ++i) resume_[i] = target[i];
}

int CDlgMsg::ResumeFromPause() {
    if (!ctl_live_status(ctx_).HasRunFlags(RUN_PAUSED)) return 0;
    OnContinue();
    // Judged by the flag, not by the call: OnContinue may equally well leave the pause standing.
    return ctl_live_status(ctx_).HasRunFlags(RUN_PAUSED) ? 0 : 1;
}

// Runs on every timer tick and before a Continue is accepted. It can end the pause itself, so
// callers must check afterwards whether the pause still stands.
void CDlgMsg::RefreshPause() {
    if (!pause_survives_stop_code(ctl_live_status(ctx_).stopCode)) {
        EndPause(false);
        return;
    }
    ctl_poll(ctx_);
    const int blocking = pause_blocking_state(ctx_);
    // Input 32 works like Continue, but only with nothing blocking and the pause still standing.
    if (blocking == 0 && ctl_input_on(ctx_, 32) && timer_.isActive()) {
        EndPause(true);
        return;
    }
    // Buttons and text are touched only when the state changes, not at every tick.
    if (blocking != blockingShown_) {
        blockingShown_ = blocking;
        continue_->setVisible(blocking == 0);
        if (blocking == 0) {
            // Moves the focus off Stop, so that the next key press does not stop the run by
            // accident.
            if (stop_->hasFocus()) continue_->setFocus();
            if (storedText_.empty())
                message_->ShowDefault(true);
            else
                message_->SetMessage(QString::fromStdString(storedText_), storedColour_);
        } else {
            const std::string text = pause_block_text(blocking);
            // The blocking text is not stored, so the pause text can come back once the block
            // clears. Index 3 is the fourth colour scheme.
            if (!text.empty()) message_->SetMessage(QString::fromStdString(text), 3);
        }
    }
    ctl_publish_positions_if_changed(ctx_);
}

void CDlgMsg::OnContinue() {
    // EndPause is already waiting and pumping messages; a second Continue must not start it again.
    if (ending_) return;
    RefreshPause();
    // The refresh above may have ended the pause, which the stopped timer shows.
    if (timer_.isActive() && pause_blocking_state(ctx_) == 0) EndPause(true);
}

void CDlgMsg::OnStop() {
    ctl_set_stop_code(ctx_, STOP_OPERATOR);
    ctl_abort(ctx_);
    // A stop during the return move is seen by the waiting EndPause.
    if (ending_) {
        stopRequested_ = true;
        return;
    }
    EndPause(false);
}

// Returns true only if done() came true and no Stop was pressed; a quitting application also gives
// false. done() is called on every pass, so it may do work such as refreshing positions.
bool CDlgMsg::WaitPumping(const std::function<bool()>& done) {
    while (!done()) {
        if (stopRequested_) return false;
        if (run_host().PumpMessages() == RunHost::Pumped::Quit) return false;
        platform::sleep_ms(kWaitNapMs);
    }
    // A Stop may have come in during the same pass that made done() true.
    return !stopRequested_;
}

bool CDlgMsg::WithinResumeTolerance() {
    // Nothing to measure when no return is due, or when the hold button stopped the move part way.
    if (!returnRequired_ || ctl_live_status(ctx_).HasRunFlags(RUN_HOLD_BUTTON)) return true;
    ctl_update_positions(ctx_);
    double now[4] = {};
    // An axis that does not exist takes the resume value, so it differs by 0: with three axes
    // now[3] equals resume_[3].
    for (int i = 0; i < 4; ++i)
        now[i] = i < ctl_live_status(ctx_).axisCount ? ctl_status(ctx_).axes[i].position : resume_[i];
    return ctl_positions_within(ctx_, now, resume_.data(), resumeTolerance_) != 0;
}

// Moves the axes back to where the pause happened and waits, with the window
// alive and Stop at hand, until the machine stands: a run that resumed while
// the return move still ran would start its next move from the wrong place.
bool CDlgMsg::ReturnToResumePosition() {
    ctl_update_positions(ctx_);
    double now[4] = {};
    for (int i = 0; i < 4; ++i)
        now[i] = i < ctl_live_status(ctx_).axisCount ? ctl_status(ctx_).axes[i].position : resume_[i];
    // Already in place, so the drives are not enabled and no move is sent.
    if (ctl_positions_within(ctx_, now, resume_.data(), 2 * ctl_live_status(ctx_).minDist)) return true;
    const bool overrides = ctl_live_status(ctx_).HasRunFlags(RUN_OVERRIDES_ENABLED);
    // Overrides are off for the return move only. They come back after the wait, also when Stop
    // cut it short, and only if they were on before.
    if (overrides) ctl_set_run_flags(ctx_, RUN_OVERRIDES_ENABLED, 0);
    ctl_enable_drives(ctx_, 1);
    ctl_move_to(ctx_, resume_.data(), kReturnFeed);
    // Each pass reads and publishes the positions, so the display follows the move; the mask 0xF
    // covers all four axes.
    const bool stood = WaitPumping([this] {
        ctl_update_positions(ctx_);
        ctl_publish_positions_if_changed(ctx_);
        return ctl_moving_axes(ctx_, 0xF) == 0;
    });
    if (overrides) ctl_set_run_flags(ctx_, RUN_OVERRIDES_ENABLED, 1);
    // Standing still is not enough: the axes must also have arrived.
    return stood && WithinResumeTolerance();
}

void CDlgMsg::TakeProgramPosition() { pause_take_program_position(ctx_); }

// Undoes the start of EndPause: Stop acts directly again, the timer ticks, and -1 makes the next
// refresh redraw button and text.
void CDlgMsg::StayPaused() {
    ending_ = false;
    blockingShown_ = -1;
    timer_.start();
}

// Decides how the pause ends. A resume has to pass each step in turn: jog mode over, position or
// blocking state checked, axes returned. A refusal goes back to the standing pause, while a Stop
// turns the resume into an end.
void CDlgMsg::EndPause(bool resume) {
    // Stopped before any wait, so no tick can refresh or end the pause while messages are pumped.
    timer_.stop();
    ending_ = true;
    FocusMain();
    const auto jogEnded = [this] { return !ctl_live_status(ctx_).HasRunFlags(RUN_JOG_MODE); };
    if (!WaitPumping(jogEnded)) resume = false;
    const bool verify = ctl_live_status(ctx_).HasRunFlags(RUN_VERIFY);
    // True where the operator could have jogged the axes away and the run must go back. In a
    // jogging pause the position found is taken over instead.
    const bool jogged = ctl_live_status(ctx_).HasCapability(CAP_JOG_IN_PAUSE) && !verify &&
                        !(ctl_live_status(ctx_).state & STATE_RUN_400) && !PausedByJoggingPause();
    if (resume && jogged) {
        // Off position, the resume dialog has to agree, and without one the pause stays. In
        // position, a fresh poll must find nothing blocking.
        if (!WithinResumeTolerance()) {
            if (!resumeDialog || !resumeDialog(resume_)) return StayPaused();
        } else if (ctl_poll(ctx_), pause_blocking_state(ctx_) != 0) {
            return StayPaused();
        }
    }
    // Waits again, since jog mode may have been switched on while the dialog was open.
    if (resume && !WaitPumping(jogEnded)) resume = false;
    if (resume && !jogged && !verify) TakeProgramPosition();
    if (resume && jogged && returnRequired_ && !ReturnToResumePosition()) {
        // A return that failed without a Stop keeps the pause, so the operator can try again.
        if (!stopRequested_) return StayPaused();
        resume = false;
    }
    // A Stop pressed during any of the waits wins over the resume.
    if (stopRequested_) resume = false;
    FinishPause(resume);
}

// The one way out of a pause, for resume and stop alike. The paused look is cleared first; then
// the run goes on, or the stop is made definite.
void CDlgMsg::FinishPause(bool resume) {
    ending_ = false;
    ctl_set_state_flags(ctx_, STATE_RUN_400, 0);
    g_appPaused = false;
    message_->ShowDefault(true);
    storedText_.clear();
    continue_->hide();
    stop_->hide();
    continueKey_->setEnabled(false);
    FocusMain();
    bool resumed = false;
    if (resume) {
        // Cleared before resuming, so the check below sees a stop code only if one was set after
        // this point.
        ctl_set_stop_code(ctx_, STOP_NONE);
        if (startCheck_ && !ctl_live_status(ctx_).HasRunFlags(RUN_VERIFY))
            CRunThread::Instance().RestartAtMachineOnResume();
        // Outputs first: if they cannot be set again, ctl_resume is not called and the pause ends
        // as a stop.
        resumed = ctl_set_outputs(ctx_, pausedOutputs_) && ctl_resume(ctx_);
    }
    if (!resumed) {
        // A more specific stop code that is already set is kept.
        if (ctl_live_status(ctx_).stopCode == STOP_NONE) ctl_set_stop_code(ctx_, STOP_OPERATOR);
        ctl_set_run_flags(ctx_, RUN_PAUSED | RUN_HOLD_BUTTON | RUN_FEEDHOLD_REQUEST, 0);
    }
}

void CDlgMsg::FocusMain() {
    if (focusMainWindow) focusMainWindow();
}
