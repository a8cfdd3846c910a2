#include "control/panels/position/update_thread.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <thread>

#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/position_server.h"
#include "control/kernel/machine/control_status.h"
#include "control/panels/observers/info_manager.h"
#include "platform/sync/app_exit.h"
#include "platform/sync/thread.h"
#include "platform/time/clock.h"

uint32_t idle_refresh_period(ControlContext* ctx) {
    if (ctl_live_status(ctx).HasRunFlags(RUN_RUNNING)) return 500;
    if (ctl_output_is_on(ctx, 0)) return 200;
    return 1000;
}

PositionUpdateThread::~PositionUpdateThread() { Stop(); }

bool PositionUpdateThread::Start(ControlContext* ctx, Hooks hooks) {
    if (Running() || !ctx) return false;
    if (thread_.joinable()) thread_.join();
    shared_ = std::make_shared<Shared>();
    shared_->running = true;
    thread_ = platform::start_thread([ctx, hooks, shared = shared_] { Loop(ctx, hooks, shared); },
                                     platform::ThreadPriority::Highest);
    return true;
}

void PositionUpdateThread::RunCycle(ControlContext* ctx, const Hooks& hooks, uint32_t& nextIdle) {
    ctl_update_positions(ctx);
    ctl_poll(ctx);
    ctl_publish_positions(ctx, 0xFF);
    ctl_clear_positions_changed(ctx);
    if (hooks.readout) hooks.readout->OnChanged();
    if (hooks.observers) hooks.observers->Update(ctx);
    if (hooks.machine3d) hooks.machine3d();
    const uint32_t now = platform::tick_count();
    if (platform::tick_not_before(now, nextIdle)) {
        nextIdle = now + idle_refresh_period(ctx);
        if (hooks.idleRefresh) hooks.idleRefresh();
    }
}

void PositionUpdateThread::Loop(ControlContext* ctx, Hooks hooks, std::shared_ptr<Shared> shared) {
    platform::Event& exit = platform::app_exit_event();
    uint32_t nextIdle = platform::tick_count();
    bool stopped = false;
    while (!exit.is_set()) {
        if (shared->stop.is_set()) {
            stopped = true;
            break;
        }
        RunCycle(ctx, hooks, nextIdle);
        ++shared->cycles;
        // Wakes at once for a stop request or the application's exit.
        platform::wait_any({&shared->stop, &exit}, kPositionCycleMs);
    }
    shared->running = false;
    if (stopped || shared->stop.is_set()) shared->done.set();
}

bool PositionUpdateThread::Stop(uint32_t timeoutMs) {
    // A copy of the shared state: the events handled while waiting may stop
    // this thread again (a window closing meanwhile), and that inner stop
    // joins the thread and resets the members under this one.
    const std::shared_ptr<Shared> shared = shared_;
    if (!shared) return true;
    shared->stop.set();
    // The bound guards against a cycle that hangs, so it is real time: on a
    // clock that jumps over its waits (a test's) it would pass before the
    // cycle under way had a chance to end, and whoever stops the thread
    // then frees what that cycle still reads.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QCoreApplication* app = QCoreApplication::instance();
    const bool onUiThread = app && QThread::currentThread() == app->thread();
    bool finished = !shared->running;
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        if (onUiThread) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        finished = shared->done.wait(0) || !shared->running;
        if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (thread_.joinable()) {
        if (finished) {
            thread_.join();
        } else {
            thread_.detach();  // given up: the thread keeps its shared state alive
        }
    }
    if (shared_ == shared) shared_.reset();
    return finished;
}

bool PositionUpdateThread::Running() const { return shared_ && shared_->running; }
uint64_t PositionUpdateThread::Cycles() const { return shared_ ? shared_->cycles.load() : 0; }
