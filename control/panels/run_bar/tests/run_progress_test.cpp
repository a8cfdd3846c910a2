// The run host's progress window: shown for the run machinery's long
// operations from either thread, and its Stop reaching the operation.

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

#include "control/panels/progress/dlg_status.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/panels/run_bar/qt_run_host.h"
#include "control/panels/run_bar/run_progress.h"
#include "platform/time/clock.h"

namespace {

class RunProgressTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the host goes first and the
    // scoped clock is gone before the clock it refers to.
    platform::ManualClock clock{1000, true};
    platform::ScopedClock scoped{clock};
    QtRunHost host;
};

TEST_F(RunProgressTest, ShownAtOnceWhenAskedWithAStopThatReachesTheOperation) {
    host.ProgressBegin("Estimating run time...", true);
    ASSERT_TRUE(host.ProgressShown());
    CDlgStatus* dialog = host.Progress().Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->StopButton()->isHidden());
    EXPECT_FALSE(host.ProgressCancelled());
    dialog->StopButton()->click();
    EXPECT_TRUE(host.ProgressCancelled()) << "Stop must be seen before the next report";
    host.ProgressEnd();
    EXPECT_EQ(host.Progress().Dialog(), nullptr);
}

TEST_F(RunProgressTest, AQuickOperationShowsNothingAndALongOneShowsItsShare) {
    host.ProgressBegin("Parsing Subprograms...", false);
    // No manual time has passed since the begin, so this report opens nothing. After the clock
    // moves on by 1200 the next report opens the window, which must already show 40.
    host.ProgressUpdate(30);
    EXPECT_FALSE(host.ProgressShown());
    clock.advance(1200);
    host.ProgressUpdate(40);
    ASSERT_TRUE(host.ProgressShown());
    EXPECT_EQ(host.Progress().Dialog()->Bar()->value(), 40);
    host.ProgressEnd();
}

TEST_F(RunProgressTest, ReportsFromTheRunThreadReachTheWindow) {
    host.ProgressBegin("Estimating run time...", true);
    // The join blocks the test's own thread while the reports are made, so a ProgressUpdate that
    // waited for that thread would hang here.
    std::thread run([this] {
        for (int percent = 10; percent <= 60; percent += 10) host.ProgressUpdate(percent);
    });
    run.join();
    // Reports made on the other thread may need the event loop to reach the window; qWait runs it
    // before the bar is read. The same holds for the end below.
    QTest::qWait(20);
    EXPECT_EQ(host.Progress().Dialog()->Bar()->value(), 60);
    std::thread end([this] { host.ProgressEnd(); });
    end.join();
    QTest::qWait(20);
    EXPECT_EQ(host.Progress().Dialog(), nullptr);
}

}  // namespace
