// Running, holding and homing the simulated mill as an operator does, with
// the positions read off the machine while the program runs.

#include <QTest>
#include <cmath>
#include <vector>

#include "control/frame/app_strings.h"
#include "control/frame/tests/home_support.h"
#include "control/frame/tests/operator_session.h"
#include "control/kernel/run/run_control.h"
#include "control/panels/operator_panel/operator_panel_ids.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/editor/nc_view.h"

namespace app_test {
namespace {

using operator_panel::IDC_FEED_HOLD;

// Where the machine stood when the program went on to each next line.
struct LineEnd {
    int line;
    double x, y, z;
};

class OperatorRunTest : public OperatorSession {
protected:
    static std::string DemoProgram() { return read_text(fs::path(MIVO_DATA_DIR) / "+SimMill3/Samples/DEMO.NC"); }

    // One step of the machine's time: coarse enough that the sample program
    // runs in seconds, fine enough that a move's end is read within 0.015
    // (a rapid at 80 per minute travels 0.013 in 10 ms).
    void Step() {
        run_host().PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        manualClock.advance(kStepMs);
    }
    template <typename F>
    bool StepUntil(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step();
        }
        return true;
    }
    LineEnd Here(int line) const { return {line, Position(0), Position(1), Position(2)}; }

    // Records the positions whenever the run goes on to a next line, until it
    // ends; `during` is called at every step with the current line.
    template <typename F>
    std::vector<LineEnd> RecordRun(F during) {
        std::vector<LineEnd> ends;
        int line = Ctx()->line;
        const bool ended = StepUntil([&] {
            ctl_update_positions(Ctx());
            const int now = Ctx()->line;
            // The line left over from the run before is no end of this run's.
            if (now > line && line >= kFirstMoveLine) ends.push_back(Here(line));
            line = now;
            during(now);
            return !Ctx()->HasRunFlags(RUN_RUNNING);
        });
        EXPECT_TRUE(ended);
        ends.push_back(Here(line));
        return ends;
    }

    static constexpr uint64_t kStepMs = 10;
    static constexpr int kFirstMoveLine = 2;  // "G0 X1 Y-1"
    static constexpr int kFeedToY2Line = 6;   // "G1 Y-2" of the sample, at F20
};

TEST_F(OperatorRunTest, AFeedHoldMidMoveResumesOnThePathAtTheProgrammedFeed) {
    UseMotionEdition();  // runs on the simulation need the 3D edition
    Started();
    CNCDoc* doc = Open("DEMO.NC", DemoProgram());
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(quick_home(*frame_));
    DriveTimeFromTheTest();

    ASSERT_TRUE(doc->QuickRun(false));
    const std::vector<LineEnd> plain = RecordRun([](int) {});
    ASSERT_EQ(run_last_outcome().stopCode, STOP_NORMAL) << run_last_outcome().text;
    ASSERT_NEAR(plain.back().y, 0.0, 1e-6);

    ASSERT_TRUE(quick_home(*frame_));
    ASSERT_TRUE(doc->QuickRun(false));
    bool held = false;
    double heldY = 0;
    double feedMeasured = 0;
    const std::vector<LineEnd> resumed = RecordRun([&](int line) {
        if (held || line != kFeedToY2Line || Position(1) > -1.29) return;
        held = true;
        ClickPanel(IDC_FEED_HOLD);
        ASSERT_TRUE(StepUntil([&] { return frame_->MessageBar()->Paused(); }));
        // Held means held: the time passes, the axes stand.
        ctl_update_positions(Ctx());
        heldY = Position(1);
        for (int i = 0; i < 30; ++i) Step();
        ctl_update_positions(Ctx());
        EXPECT_EQ(Position(1), heldY);
        EXPECT_GT(heldY, -1.4);

        // F5 from the program editor, as the operator continues.
        QApplication::setActiveWindow(frame_);
        doc->View()->setFocus();
        QTest::keyClick(doc->View(), Qt::Key_F5);
        ASSERT_TRUE(StepUntil([&] { return !Ctx()->HasRunFlags(RUN_PAUSED); }));
        // The rest of the move: 0.1 inch in 0.3 s at F20, never back up.
        ASSERT_TRUE(StepUntil([&] {
            ctl_update_positions(Ctx());
            return Position(1) < heldY - 0.01;
        }));
        const double from = Position(1);
        const uint64_t start = platform::now_ms();
        ASSERT_TRUE(StepUntil([&] { return platform::now_ms() >= start + 300; }));
        ctl_update_positions(Ctx());
        feedMeasured = (from - Position(1)) * 60000.0 / static_cast<double>(platform::now_ms() - start);
    });
    ASSERT_TRUE(held);
    EXPECT_EQ(run_last_outcome().stopCode, STOP_NORMAL) << run_last_outcome().text;
    EXPECT_NEAR(feedMeasured, 20.0, 2.0);

    auto listed = [](const std::vector<LineEnd>& ends) {
        std::string text;
        for (const LineEnd& e : ends)
            text += std::to_string(e.line + 1) + ": " + std::to_string(e.x) + " " + std::to_string(e.y) + " " +
                    std::to_string(e.z) + "\n";
        return text;
    };
    ASSERT_EQ(resumed.size(), plain.size()) << listed(plain) << "--\n" << listed(resumed);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(plain[i].line + 1));
        EXPECT_EQ(resumed[i].line, plain[i].line);
        EXPECT_NEAR(resumed[i].x, plain[i].x, 0.015);
        EXPECT_NEAR(resumed[i].y, plain[i].y, 0.015);
        EXPECT_NEAR(resumed[i].z, plain[i].z, 0.015);
    }
    ExitApp();
}

TEST_F(OperatorRunTest, HomingAHomedMachineHomesAgainAndLeavesTheProgramCaretAlone) {
    constexpr int kHomeButton = 1010;
    UseMotionEdition();
    Started();
    CNCDoc* doc = Open("DEMO.NC", DemoProgram());
    ASSERT_NE(doc, nullptr);
    doc->GotoLine(2, 3);
    int caretLine = -1, caretColumn = -1;
    doc->View()->getCursorPosition(&caretLine, &caretColumn);

    ASSERT_TRUE(quick_home(*frame_));
    ASSERT_TRUE(doc->QuickRun(false));
    run_wait_idle(Ctx());
    ASSERT_EQ(run_last_outcome().stopCode, STOP_NORMAL) << run_last_outcome().text;
    doc->GotoLine(2, 3);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("homing " + std::to_string(round));
        if (round == 1) {  // where a stopped run left the tool, down in the work
            double target[4] = {3, -1.29, -1, 0};
            ASSERT_TRUE(ctl_move_to(Ctx(), target, 200.0));
            ASSERT_TRUE(PumpUntil([&] {
                ctl_update_positions(Ctx());
                return ctl_moving_axes(Ctx(), 0xF) == 0;
            }));
        }
        const size_t messages = presenter.shown.size();
        click_in_next_dialog(kHomeButton);
        ASSERT_TRUE(frame_->OnCommand(ID_HOME));
        run_wait_idle(Ctx());
        EXPECT_EQ(run_last_outcome().stopCode, STOP_NORMAL) << run_last_outcome().text;
        EXPECT_TRUE(Ctx()->HasRunFlags(RUN_HOMED));
        EXPECT_NEAR(Position(0), 0.0, 1e-6);
        EXPECT_NEAR(Position(1), 0.0, 1e-6);
        for (size_t i = messages; i < presenter.shown.size(); ++i) ADD_FAILURE() << presenter.shown[i].text;
        int line = -1, column = -1;
        doc->View()->getCursorPosition(&line, &column);
        EXPECT_EQ(line, caretLine);
        EXPECT_EQ(column, caretColumn);
    }
    app_->ExitInstance();
}

}  // namespace
}  // namespace app_test
