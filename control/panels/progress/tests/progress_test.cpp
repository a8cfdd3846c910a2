/*
 * Checks when the progress window appears, what Stop does and how the window goes away, all on a
 * clock the tests move by hand. Each test begins an operation on the fixture's status, advances
 * the clock, reports percentages and looks at the dialog through that status. The fixture's main
 * window plays the owner that is disabled meanwhile.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "control/panels/progress/dlg_status.h"
#include "control/panels/progress/progress_status.h"
#include "platform/time/clock.h"

namespace {

class ProgressTest : public ::testing::Test {
protected:
    // The owner must be visible to be picked as the parent when no window is active.
    void SetUp() override { owner.show(); }
    // Takes down a window the test left open while its parent still exists; without one it does
    // nothing.
    void TearDown() override { progress_end(&status); }

    // Declared before the ScopedClock that refers to it, so it is also destroyed after it.
    platform::ManualClock clock{5000, false};
    platform::ScopedClock scoped{clock};
    QMainWindow owner;
    ProgressStatus status;
};

TEST_F(ProgressTest, TheWindowWaitsForASecondAndForAnOperationNotYetPastEightyPercent) {
    struct Step {
        uint64_t advanceMs;
        int percent;
        bool shownAfter;
    };
    // Before a second nothing shows whatever the share; after it, an update
    // past 80 percent still shows nothing; the first one at most 80 does.
    const Step steps[] = {{0, 0, false}, {999, 10, false}, {1, 81, false}, {500, 100, false}, {0, 80, true}};
    progress_begin("Working...", &status, nullptr);
    // The advances add up: the updates come at 0, 999, 1000, 1500 and 1500 ms.
    for (const Step& step : steps) {
        clock.advance(step.advanceMs);
        progress_update(&status, step.percent);
        EXPECT_EQ(status.dialog != nullptr, step.shownAfter) << step.percent;
    }
    ASSERT_NE(status.dialog, nullptr);
    // The update that creates the window also sets its bar.
    EXPECT_EQ(status.dialog->Bar()->value(), 80);
    EXPECT_FALSE(owner.isEnabled());  // modal in effect while it is up
    progress_end(&status);
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(ProgressTest, TheRuleHoldsWhenTheTickCounterWrapsDuringTheOperation) {
    clock.advance(0xFFFFFF00ull - 5000);  // 256 ms before the 32-bit wrap
    progress_begin("Working...", &status, nullptr);
    // 600 ms on, the counter has wrapped and reads 344, far below the start tick, yet the window
    // must still wait.
    clock.advance(600);
    progress_update(&status, 5);
    EXPECT_EQ(status.dialog, nullptr);
    // Now exactly 1000 ms have passed, which is enough.
    clock.advance(400);
    progress_update(&status, 5);
    EXPECT_NE(status.dialog, nullptr);
}

TEST_F(ProgressTest, ShowNowBringsTheWindowAtOnceWithStopOnlyWhenAllowed) {
    for (int allowed : {0, 1}) {
        progress_begin("Resetting...", &status, nullptr);
        status.cancelAllowed = allowed;
        progress_show_now(&status);
        ASSERT_NE(status.dialog, nullptr);
        // Asks whether the button itself is hidden, whatever the state of the dialog around it.
        EXPECT_EQ(status.dialog->StopButton()->isVisibleTo(status.dialog), allowed == 1);
        progress_end(&status);
    }
}

TEST_F(ProgressTest, StopIsReportedAtTheNextUpdateAndTheCallbackRunsOnlyOnceTheWindowStageIsReached) {
    // Static because the callback is a plain function pointer and its lambda can capture nothing;
    // reset below for repeated runs in one process.
    static int calls = 0;
    calls = 0;
    progress_begin("Renumbering File...", &status, [](ProgressStatus*) { ++calls; });
    status.cancelAllowed = 1;
    progress_update(&status, 1);
    EXPECT_EQ(calls, 0);
    clock.advance(kProgressDelayMs);
    progress_update(&status, 2);
    EXPECT_EQ(calls, 1);
    ASSERT_NE(status.dialog, nullptr);
    EXPECT_EQ(status.cancelled, 0);
    // The click sets the dialog's flag; the status learns of it at the next update.
    status.dialog->StopButton()->click();
    EXPECT_TRUE(status.dialog->isVisible());  // Stop does not close the window
    progress_update(&status, 3);
    EXPECT_EQ(status.cancelled, 1);
}

// The end takes the window down, whether Stop was pressed or not: Stop only
// keeps it up against the operator.
TEST_F(ProgressTest, TheEndTakesTheWindowDownAndAwayWithOrWithoutAStop) {
    for (bool stopped : {false, true}) {
        progress_begin("Estimating Runtime...", &status, nullptr);
        status.cancelAllowed = 1;
        progress_show_now(&status);
        ASSERT_NE(status.dialog, nullptr);
        QPointer<CDlgStatus> window = status.dialog;
        ASSERT_TRUE(window->isVisible());
        if (stopped) window->StopButton()->click();
        progress_end(&status);
        EXPECT_EQ(status.dialog, nullptr);
        // deleteLater has only posted the deletion, so the hidden window still exists here.
        ASSERT_FALSE(window.isNull());
        EXPECT_FALSE(window->isVisible()) << "stopped: " << stopped;
        // No event loop runs in the test, so the posted deletion is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "the window is freed; stopped: " << stopped;
        EXPECT_TRUE(owner.isEnabled());
    }
}

}  // namespace
