/*
 * Runs position changes from a simulated controller through the update cycle into the real widgets
 * and reads the shown texts back. The display tests call the cycle on the test's own thread under
 * a manual clock, then process events so that queued hand-overs arrive. The thread tests at the
 * end start a real update thread and check that it delivers and stops. In both groups texts reach
 * the widgets only while events are processed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QApplication>
#include <QFontMetricsF>
#include <QMainWindow>
#include <QTimer>

#include "control/kernel/core/command_records.h"
#include "control/kernel/machine/position_server.h"
#include "control/kernel/core/queue_node.h"
#include "control/kernel/machine/queue_target.h"
#include "control/kernel/tests/control_test_support.h"
#include "control/panels/observers/info_manager.h"
#include "control/panels/position/pos_all.h"
#include "control/panels/position/pos_view.h"
#include "control/panels/position/pos_view_client.h"
#include "control/panels/position/update_thread.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

// The emulated control's screen: copies the block it is sent.
class EmulationScreen : public QObject {
public:
    bool event(QEvent* e) override {
        if (auto* m = ui::WindowMessage::from(e); m && m->message() == ui::UWM_POSITIONS_TEXT) {
            const char* block = reinterpret_cast<const char*>(m->lParam());
            // Copied inside the handler, because the sender's block is a local that ends after the
            // send. 256 bytes are 4 axes x 4 columns x 16.
            received.assign(block, block + 256);
            ++count;
            return true;
        }
        return QObject::event(e);
    }
    // Reads up to the slot's first zero byte; axis 2, column 2 starts at byte 160. A block must
    // have been received before.
    std::string Slot(int axis, int column) const { return std::string(received.data() + (axis * 4 + column) * 16); }
    std::vector<char> received;
    int count = 0;
};

class PositionDisplayTest : public control_test::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        Start();
        table = std::make_unique<CWndPosAll>(ctx->axisCount);
        view = std::make_unique<CWndPosView>(ctx, 12);
        view->resize(300, 120);
        const PosDisplayFormat format = pos_display_format(ctx, 12);
        // Subscribed by hand instead of through StartUpdateThread, so no thread runs and each
        // cycle happens exactly when a test asks for it.
        client = new CPosViewClient(format);
        ASSERT_EQ(ctx->positionServer->AddClient(client, format.axisCount, "XYZ", nullptr, nullptr, nullptr, nullptr),
                  1);
        client->SetWindows(view.get(), table.get());
        // Gives the first cycle something to format although nothing has moved yet.
        ctx->positionServer->MarkClients(POS_CHANGED_STATE);
        hooks.readout = client;
        hooks.observers = &observers;
    }
    void TearDown() override {
        // Detached while the controller is still up, since its server owns the client, and before
        // the view and table are destroyed along with the fixture.
        client->Detach();
        ControllerFixture::TearDown();
    }
    // One cycle of the update thread, then the user-interface thread's turn.
    void Cycle(uint64_t ms = 100) {
        manualClock.advance(ms);
        // Runs on the test's thread, yet the rows still travel as queued calls; without the event
        // processing below, the widgets would keep their old texts.
        PositionUpdateThread::RunCycle(ctx, hooks, nextIdle);
        QApplication::processEvents();
    }

    std::unique_ptr<CWndPosAll> table;
    std::unique_ptr<CWndPosView> view;
    CPosViewClient* client = nullptr;
    CInfoManager observers;
    PositionUpdateThread::Hooks hooks;
    uint32_t nextIdle = 0;
};

TEST_F(PositionDisplayTest, ASimulatedMoveShowsInTheReadoutAndTheTable) {
    Cycle();
    EXPECT_EQ(view->RowText(0), "X  0.0000 in");
    const double target[4] = {2, 0, 0, 0};
    // The target a run publishes when its move's node starts.
    QueueNode node;
    node.block = block_new_rapid(AxisPoint{{2, 0, 0, 0}, POINT_MACHINE, 0x1}, Point4{0, 0, 0, 0});
    queue_target_set(&node);
    ASSERT_EQ(ctl_move_to(ctx, target, 40), 1);
    // 40 in/min for 1.5 s is 1 inch of the 2. Grid row 1 is X, because row 0 holds the titles.
    Cycle(1500);  // half way at 40 in/min
    EXPECT_EQ(view->RowText(0), "X  1.0000 in");
    EXPECT_EQ(table->Grid().GetTextMatrix(1, COL_MACHINE), "X  1.0000 in");
    EXPECT_EQ(table->Grid().GetTextMatrix(1, COL_DIST_TO_GO), "X  1.0000 in");
    // Together 3.1 s, just past the 3 s that the whole move takes.
    Cycle(1600);
    EXPECT_EQ(view->RowText(0), "X  2.0000 in");
    EXPECT_EQ(table->Grid().GetTextMatrix(1, COL_DIST_TO_GO), "X  0.0000 in");
    EXPECT_EQ(view->RowText(1), "Y  0.0000 in");
    // The target is withdrawn before the node's block is freed.
    queue_target_clear();  // the node ended
    block_free(node.block);

    // A jog has no target: once it ends nothing is left to go.
    ctx->jogStep = 0.5;
    ASSERT_EQ(ctl_jog(ctx, 0x1, 0), 1);
    // Long enough for the 0.5 step to end, which takes X from 2 to 2.5; the extra cycle then shows
    // the state after the jog.
    Cycle(5000);
    Cycle();
    EXPECT_EQ(view->RowText(0), "X  2.5000 in");
    EXPECT_EQ(table->Grid().GetTextMatrix(1, COL_DIST_TO_GO), "X  0.0000 in");
}

TEST_F(PositionDisplayTest, TheTableHasATitleRowAndOneRowPerAxis) {
    Cycle();
    // One title row plus the three axes, so row 3 is Z.
    EXPECT_EQ(table->Grid().GetRows(), 4);
    EXPECT_EQ(table->Grid().GetCols(), 4);
    EXPECT_EQ(table->Grid().GetTextMatrix(0, 0), "Absolute");
    EXPECT_EQ(table->Grid().GetTextMatrix(0, 3), "Dist to go");
    EXPECT_EQ(table->Grid().GetTextMatrix(3, COL_ABSOLUTE), "Z  0.0000 in");
}

TEST_F(PositionDisplayTest, InANarrowBarEveryColumnAndItsTwelveCharactersStayInView) {
    Cycle();
    for (int width : {357, 460, 900}) {
        table->resize(width, 170);
        // Qt holds back the resize event of a hidden widget until it is shown, so the fit is
        // called directly.
        table->FitGrid();
        CVSFlexGrid& grid = table->Grid();
        long columns = 0;
        for (int c = 0; c < grid.GetCols(); ++c) columns += grid.columnWidth(c);
        // The columns together must not exceed the visible width, or the last one would need
        // scrolling.
        EXPECT_LE(columns, grid.GetClientWidth()) << width;
        const QFontMetricsF metrics(grid.font());
        for (int c = 0; c < grid.GetCols(); ++c)
            EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(grid.GetTextMatrix(3, c))), grid.columnWidth(c))
                << width << " column " << c;
    }
}

TEST_F(PositionDisplayTest, AShiftedOriginChangesAbsoluteButNotMachine) {
    const double shift[4] = {1, 0, 0, 0};
    ctl_set_position_shift(ctx, shift);
    Cycle();
    // Absolute is machine minus shift, 0 - 1 = -1, while the machine column ignores the shift.
    EXPECT_EQ(view->RowText(0), "X -1.0000 in");
    EXPECT_EQ(table->Grid().GetTextMatrix(1, COL_ABSOLUTE), "X -1.0000 in");
    EXPECT_EQ(table->Grid().GetTextMatrix(1, COL_MACHINE), "X  0.0000 in");
}

TEST_F(PositionDisplayTest, OnlyChangedCharactersAreHandedOverForRepaint) {
    Cycle();
    const double target[4] = {0.5, 0, 0, 0};
    ctl_move_to(ctx, target, 40);
    // Half an inch at 40 in/min takes 0.75 s, so the move is over within this cycle.
    Cycle(2000);
    EXPECT_EQ(client->Texts().ReadoutRow(0), "X  0.5000 in");
    // Y did not move: nothing of its row is pending.
    EXPECT_EQ(const_cast<PositionTexts&>(client->Texts()).TakeChangedChars(1), 0u);
}

TEST_F(PositionDisplayTest, TheEmulatedControlReceivesTheTableBlock) {
    EmulationScreen screen;
    client->SetEmulationScreen(&screen);
    Cycle();
    // Checked before any slot is read, because Slot does not test for an empty block.
    ASSERT_EQ(screen.received.size(), 256u);
    EXPECT_EQ(screen.Slot(0, COL_RELATIVE), "X  0.0000 in");
    // The table answers the frame's request with the same texts.
    EmulationScreen other;
    // The last argument names the object that the table sends its answer to.
    ui::send_window_message(table.get(), ui::UWM_POSITIONS_TEXT, 0, 0, &other);
    ASSERT_EQ(other.count, 1);
    EXPECT_EQ(other.Slot(2, COL_MACHINE), "Z  0.0000 in");
    client->SetEmulationScreen(nullptr);
}

TEST_F(PositionDisplayTest, TheObserversAreDrivenEveryCycle) {
    class Counter : public CInfoDisplay {
    public:
        int Attach(ControlContext*, int) override { return 1; }
        int Detach(ControlContext*, int) override { return 1; }
        void OnRefresh(ControlContext*) override { ++refreshes; }
        int refreshes = 0;
    } counter;
    observers.AddDisplay(ctx, &counter);
    Cycle();
    Cycle();
    // One refresh per cycle, although no axis moves in this test.
    EXPECT_EQ(counter.refreshes, 2);
    // The counter is a local and is destroyed before the fixture's observers, so it has to be
    // taken out of the list.
    observers.RemoveDisplay(&counter);
}

TEST(IdleRefresh, PeriodFollowsRunAndSpindle) {
    ControlContext ctx;
    // A default context gives the long period; the running flag halves it.
    EXPECT_EQ(idle_refresh_period(&ctx), 1000u);
    ctx.runFlags = RUN_RUNNING;
    EXPECT_EQ(idle_refresh_period(&ctx), 500u);
}

class PositionThreadTest : public control_test::ControllerFixture {};

TEST_F(PositionThreadTest, TheThreadRunsCyclesAndStopsWithinItsTime) {
    Start();
    // Simulated time now moves only by the advances in the loop below.
    manualClock.set_auto_advance(false);
    QMainWindow frame;
    CWndPos bar(&frame);
    CInfoManager observers;
    // Atomic because the hook counts on the update thread while the test reads it here.
    std::atomic<int> idleCalls{0};
    CWndPosView::ThreadParts parts;
    parts.observers = &observers;
    parts.idleRefresh = [&] { ++idleCalls; };
    ASSERT_EQ(bar.CreateView(ctx, parts), 1);
    ASSERT_TRUE(bar.View()->ThreadRunning());
    const double target[4] = {1, 0, 0, 0};
    ctl_move_to(ctx, target, 40);
    // Keep simulated time moving until the thread has carried the move to the
    // readout; under a loaded machine the thread may need many real naps.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool reached = false;
    while (!reached && std::chrono::steady_clock::now() < giveUp) {
        // The 1 inch move needs 1.5 s of simulated time, so at least 15 passes of 100 ms.
        manualClock.advance(100);
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The row starts as its letter and blanks: reached is a position
        // shown, and one away from zero.
        const std::string row = bar.View()->RowText(0);
        // The check for " in" rejects the initial letter and blanks, the second one a zero
        // position, and the last waits until the idle hook has run once.
        reached = row.find(" in") != std::string::npos && row != "X  0.0000 in" && idleCalls.load() >= 1;
    }
    // Stopped explicitly: observers and idleCalls are declared after the bar and so destroyed
    // before it, and the thread must not use them past that point.
    EXPECT_EQ(bar.View()->StopUpdateThread(), 1);
    EXPECT_FALSE(bar.View()->ThreadRunning());
    EXPECT_GE(idleCalls.load(), 1);
    // Delivers rows that were queued just before the thread ended.
    QApplication::processEvents();
    EXPECT_TRUE(reached);
    EXPECT_NE(bar.View()->RowText(0), "X  0.0000 in") << "the move reached the readout";
    EXPECT_EQ(bar.windowTitle(), "Absolute Position");
}

// Stopping handles events while it waits; one of them may stop the same
// thread again (a window closing meanwhile). The outer stop then finds the
// thread joined and its state gone, and must still return, not crash.
TEST_F(PositionThreadTest, AStopMadeWhileAnotherStopWaitsEndsBothCleanly) {
    Start();
    std::atomic<bool> entered{false}, release{false};
    PositionUpdateThread thread;
    PositionUpdateThread::Hooks hooks;
    // Keeps the thread busy inside a cycle until released, so a stop has to wait for it. The time
    // limit ends the hook even if the release never comes.
    hooks.idleRefresh = [&] {
        entered = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!release && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_TRUE(thread.Start(ctx, hooks));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Makes sure that the thread is inside the hook before the stop is made.
    while (!entered && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(entered);
    bool inner = false;
    // The timer fires only when events are processed, which happens inside the outer Stop. It
    // releases the hook first, as the inner Stop could not finish otherwise.
    QTimer::singleShot(0, [&] {
        release = true;
        inner = thread.Stop();
    });
    EXPECT_TRUE(thread.Stop());
    // Also proves that the timer ran during the outer wait, since inner starts as false.
    EXPECT_TRUE(inner);
    EXPECT_FALSE(thread.Running());
}

}  // namespace
