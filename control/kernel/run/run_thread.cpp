#include "control/kernel/run/run_thread.h"

#include <chrono>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/keyboard_state.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_host.h"
#include "control/kernel/run/run_messages.h"
#include "platform/sync/app_exit.h"
#include "platform/sync/thread.h"
#include "platform/time/clock.h"

namespace {

thread_local bool t_isRunThread = false;

constexpr uint32_t kPausedNapMs = 250;
constexpr uint32_t kQueueFullNapMs = 1;
// A verify run gives other threads a chance now and then; nothing of it
// waits for the machine. On a busy machine a yield may give away the rest
// of the time slice, so the clock is asked every few hundred steps and the
// thread yields only when some milliseconds have passed since it last did.
constexpr unsigned kVerifyStepsPerClockCheck = 256;
constexpr auto kVerifyYieldInterval = std::chrono::milliseconds(4);
// How often a parked thread looks at the application-exit event.
constexpr auto kExitCheckInterval = std::chrono::milliseconds(200);

}  // namespace

bool run_thread_is_current() { return t_isRunThread; }

CRunThread& CRunThread::Instance() {
    static CRunThread thread;
    return thread;
}

CRunThread::~CRunThread() {
    {
        std::lock_guard guard(mutex_);
        quit_ = true;
    }
    signal_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void CRunThread::Start(ControlContext* ctx) {
    std::lock_guard guard(mutex_);
    window_ = run_host().MessageWindow();
    if (threadEnded_ && thread_.joinable()) thread_.join();
    startRequest_ = ctx;
    runEnded_ = false;
    if (!thread_.joinable()) {
        threadEnded_ = false;
        thread_ = platform::start_thread([this] { ThreadMain(); }, platform::ThreadPriority::Highest);
    }
    signal_.notify_all();
}

void CRunThread::RunEnded() {
    {
        std::lock_guard guard(mutex_);
        runEnded_ = true;
    }
    signal_.notify_all();
}

void CRunThread::ThreadMain() {
    t_isRunThread = true;
    while (ControlContext* ctx = WaitForStart()) Run(ctx);
}

ControlContext* CRunThread::WaitForStart() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (startRequest_ && !quit_) {
            ControlContext* ctx = startRequest_;
            startRequest_ = nullptr;
            return ctx;
        }
        // Decided under the lock, so that a start never goes to a thread
        // that is on its way out.
        if (quit_ || platform::app_exiting()) {
            threadEnded_ = true;
            return nullptr;
        }
        signal_.wait_for(lock, kExitCheckInterval);
    }
}

void CRunThread::Run(ControlContext* ctx) {
    running_ = ctx;
    restartAtMachine_ = false;  // a request left by a run that stopped in its pause
    StepUntilEnd(ctx);
    HandOverEnd(ctx);
    running_ = nullptr;
}

// A full queue waits for the machine: the thread naps. A verify run has no
// machine to wait for; a full queue there only means that the step before
// started or finished a command, so it naps only when its step changed
// nothing (a dwell, a pause).
void CRunThread::StepUntilEnd(ControlContext* ctx) {
    bool toldIdle = false;
    unsigned steps = 0;
    auto lastYield = std::chrono::steady_clock::now();
    while (!Stopping()) {
        while (ctx->HasRunFlags(RUN_PAUSED) && !Stopping() && !platform::app_exiting())
            platform::sleep_ms(kPausedNapMs);
        // Read before it is taken: an exchange at every step would lock the bus.
        if (restartAtMachine_.load(std::memory_order_relaxed) && restartAtMachine_.exchange(false))
            ctl_sync_interp_position(ctx);
        const QueueNode* current = ctx->current;
        if (!run_step(ctx)) return;
        const bool verifying = ctx->HasRunFlags(RUN_VERIFY);
        if (ctl_queue_has_room(ctx)) {
            toldIdle = false;
        } else {
            if (!toldIdle) ctl_notify_idle(ctx, 0);
            toldIdle = true;
            if (!verifying || ctx->current == current) platform::sleep_ms(kQueueFullNapMs);
        }
        if (verifying && ++steps % kVerifyStepsPerClockCheck == 0) YieldNowAndThen(lastYield);
        StopWhenKeysSayStop(ctx);
        StopWhenAppExits(ctx);
    }
}

void CRunThread::YieldNowAndThen(std::chrono::steady_clock::time_point& lastYield) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastYield < kVerifyYieldInterval) return;
    std::this_thread::yield();
    lastYield = now;
}

void CRunThread::StopWhenKeysSayStop(ControlContext* ctx) {
    if (!keyboard_key_down(VK_SPACE_KEY) || !keyboard_key_down(VK_CONTROL_KEY)) return;
    ctx->stopCode = STOP_OPERATOR;
    ctl_abort(ctx);
}

// A run still going when the program closes (waiting for an input that
// never comes, or paused) stops as the operator's Stop would stop it.
void CRunThread::StopWhenAppExits(ControlContext* ctx) {
    if (!platform::app_exiting() || ctx->stopCode != STOP_NONE) return;
    ctx->stopCode = STOP_OPERATOR;
    ctl_abort(ctx);
}

// The user-interface thread completes the end of the run; until it has,
// the context stays untouched here.
void CRunThread::HandOverEnd(ControlContext* ctx) {
    RunMessageWindow* window = window_ ? window_ : run_host().MessageWindow();
    if (window)
        window->Send(UWM_RUN_FINISHED, 0, reinterpret_cast<intptr_t>(ctx));
    else
        run_finished(ctx);  // no window to hand it to: ending it here beats never ending it
    std::unique_lock lock(mutex_);
    signal_.wait(lock, [this] { return runEnded_ || quit_ || startRequest_; });
}
