// Closing the control program: refused while a program runs or a wizard is
// open; otherwise the layout is saved and the shut-down runs in order (exit
// event, controller, preferences, worker threads, log). Ctrl+Space stops a run.

#include <QKeyEvent>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "control/kernel/machine/control.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/keyboard_state.h"
#include "control/frame/app_state.h"
#include "control/frame/main_frame.h"
#include "control/frame/tests/app_test_support.h"
#include "control/panels/position/update_thread.h"

namespace app_test {
namespace {

using ShutdownTest = AppInstallation;

TEST_F(ShutdownTest, CloseIsRefusedWhileAProgramRunsOrAWizardIsOpen) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    ControlContext* ctx = app.Context();
    ASSERT_NE(ctx, nullptr);
    struct Case {
        const char* name;
        std::function<void(bool on)> set;
        const char* message;
    } cases[] = {
        {"running",
         [ctx](bool on) { on ? ctx->runFlags.fetch_or(RUN_RUNNING) : ctx->runFlags.fetch_and(~RUN_RUNNING); },
         "You must stop running or verifying the program first."},
        {"wizard", [&app](bool on) { app.SetAppState(APP_WIZARD_OPEN, on); },
         "You must close the Wizard Dialog before exiting."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.shown.clear();
        c.set(true);
        EXPECT_FALSE(frame->close());
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_FALSE(app.FrameWasClosed());
        c.set(false);
    }
    EXPECT_EQ(Setting(ConfigFolder() / "App.ini", "Defaults", "WindowStateVersion"), "<none>");
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(app.FrameWasClosed());
    EXPECT_EQ(Setting(ConfigFolder() / "App.ini", "Defaults", "WindowStateVersion"), "1");
    const std::string placement = Setting(ConfigFolder() / "App.ini", "WindowSettings", "MainWindowPos");
    EXPECT_EQ(std::count(placement.begin(), placement.end(), ','), 9) << placement;
    app.ExitInstance();
}

TEST_F(ShutdownTest, TheExitEventEndsRegisteredThreadsAndTheShutDownRunsInOrder) {
    CWVDR32App& app = StartedApp();

    // A worker that waits for the exit event, as the program's threads do.
    ThreadHandle worker = make_thread_handle();
    std::thread thread([worker] {
        ThreadEndGuard ended(worker);
        platform::app_exit_event().wait();
    });
    EXPECT_EQ(app.RegisterThreadHandle(worker), 1);
    // The verification window's player thread is registered already.
    constexpr int kOwnThreads = 1;
    for (int i = 1 + kOwnThreads; i < ThreadRegistry::kMaxThreads; ++i) {
        ThreadHandle done = make_thread_handle();
        done->MarkEnded();
        EXPECT_EQ(app.RegisterThreadHandle(done), 1);
    }
    EXPECT_EQ(app.RegisterThreadHandle(make_thread_handle()), 0);  // the 16th is not taken

    // The controller is stopped after the exit event, while the worker may still run.
    bool exitSetAtControllerStop = false;
    auto unload = kernel_services().unloadExtensions;
    kernel_services().unloadExtensions = [&](ControlContext* ctx) {
        exitSetAtControllerStop = platform::app_exit_event().is_set();
        unload(ctx);
    };

    ASSERT_TRUE(app.MainFrame()->close());
    app.ExitInstance();
    EXPECT_TRUE(exitSetAtControllerStop);
    EXPECT_TRUE(worker->Ended());
    thread.join();

    const std::string log = LogText();
    const size_t exitEvent = log.find("application exit event set");
    const size_t controller = log.find("controller stopped");
    const size_t logEnd = log.find("Shutting down Logging Services");
    ASSERT_NE(exitEvent, std::string::npos);
    EXPECT_LT(exitEvent, controller);
    EXPECT_LT(controller, logEnd);
    EXPECT_EQ(log.find("did not end"), std::string::npos);
    // Preferences and the machine's state were saved.
    EXPECT_EQ(Setting(DataFolder() / "App.ini", "Preferences", "AutoSave"), "1");
    EXPECT_NE(read_text(ConfigFolder() / "MachineSim.ini").find("[Axis0]"), std::string::npos);
}

TEST_F(ShutdownTest, AThreadThatDoesNotEndIsWaitedForOnlySoLong) {
    CWVDR32App& app = StartedApp();
    ThreadHandle stuck = make_thread_handle();  // never marked ended
    ASSERT_EQ(app.RegisterThreadHandle(stuck), 1);
    app.ExitInstance();  // the manual clock lets the 10 s pass at once
    EXPECT_NE(LogText().find("1 worker threads did not end in time."), std::string::npos);
}

// The 3D machine's position cycle reads the controller through the model.
// A shut-down that meets a cycle under way waits for it to end before the
// controller and the model go, however far the machine's clock runs ahead
// meanwhile (here: a cycle held up on the position lock).
TEST_F(ShutdownTest, TheShutDownEndsThe3DPositionCycleBeforeTheControllerGoes) {
    UseMotionEdition();
    CWVDR32App& app = StartedApp();
    ASSERT_NE(machine3d::program_machine_model(), nullptr);
    std::atomic<bool> locked{false}, stopping{false};
    std::thread holder([&] {
        std::lock_guard lock(ctl_position_lock());
        locked = true;
        const uint64_t heldFrom = platform::now_ms();
        auto realBound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Held until the machine's clock is well past the stop's bound, or a
        // second into the stop where that clock stands still.
        while (platform::now_ms() < heldFrom + 2 * kPositionStopWaitMs &&
               std::chrono::steady_clock::now() < realBound) {
            if (stopping.exchange(false)) realBound = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    while (!locked) std::this_thread::yield();
    // The position thread runs into the lock in its next cycle.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stopping = true;
    app.ExitInstance();
    holder.join();
    EXPECT_EQ(LogText().find("did not end in time"), std::string::npos) << LogText();
    EXPECT_EQ(machine3d::program_machine_model(), nullptr);
}

TEST_F(ShutdownTest, CtrlSpaceStopsARunAndSpaceAloneDoesNot) {
    CWVDR32App& app = StartedApp();
    ControlContext* ctx = app.Context();
    ASSERT_NE(ctx, nullptr);
    QWidget* target = app.MainFrame();

    ctx->stopCode = STOP_NONE;
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(target, &space);
    QCoreApplication::processEvents();
    EXPECT_EQ(ctx->stopCode, STOP_NONE);

    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        ctx->stopCode = STOP_NONE;
        QKeyEvent stop(type, Qt::Key_Space, Qt::ControlModifier, " ");
        QCoreApplication::sendEvent(target, &stop);
        EXPECT_TRUE(stop.isAccepted());
        QCoreApplication::processEvents();
        EXPECT_EQ(ctx->stopCode, STOP_OPERATOR);
    }
    app.ExitInstance();
}

TEST_F(ShutdownTest, TheKernelSeesWhichKeysAreHeld) {
    CWVDR32App& app = StartedApp();
    QWidget* target = app.MainFrame();
    auto key = [target](QEvent::Type type, int code, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(type, code, modifiers);
        QCoreApplication::sendEvent(target, &event);
    };
    key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(keyboard_key_down(VK_CONTROL_KEY));
    key(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(keyboard_key_down(VK_SPACE_KEY));
    key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(keyboard_key_down(VK_CONTROL_KEY));
    key(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    EXPECT_FALSE(keyboard_key_down(VK_SPACE_KEY));
    key(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    EXPECT_TRUE(keyboard_key_down(0x26));
    app.ExitInstance();  // the hook goes, and with it every held key
    EXPECT_FALSE(keyboard_key_down(0x26));
}

}  // namespace
}  // namespace app_test
