/*
 * Runs short programs through the engine and checks where control goes: calls, returns, repeats,
 * jumps on an input, and faults found before the run. StartWithSubPrograms enables sub-programs
 * and wraps the line handler, so that each started line lands in g_visits with its pass and
 * whether it ran in a sub-program. Tests compare those visits with the final axis positions and
 * the stop code. Line numbers count from 0 throughout.
 */
#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

#include "control/kernel/core/command_records.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/exec/program_flow.h"
#include "control/kernel/tests/run_test_support.h"

namespace {

using run_test::RunFixture;

// Every program line started: (0-based line, pass, in a sub-program).
using LineVisit = std::tuple<int32_t, int32_t, int32_t>;
// Shared by all tests of the fixture. SetUp empties it, but a test that runs several programs has
// to clear it between them if it looks at visits.
std::vector<LineVisit> g_visits;
CommandHandler g_lineHandler = nullptr;

int32_t recording_line_handler(void* first, void* second, int32_t message) {
    // The wrapped handler goes first, so the line and pass are read as it leaves them.
    const int32_t result = g_lineHandler(first, second, message);
    if (message == HM_START) {
        const auto* ctx = static_cast<ControlContext*>(first);
        g_visits.emplace_back(ctx->line.load(), ctx->pass, ctx->inSubprogram);
    }
    return result;
}

class ProgramFlowTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        g_visits.clear();
    }
    void TearDown() override {
        // These limits are set without a context and would outlast the test, so they are put back
        // to 20 for the next one.
        exec_set_max_subs(20);
        exec_set_max_sub_depth(20);
        RunFixture::TearDown();
    }
    void StartWithSubPrograms() {
        StartMill();
        ctl_set_run_flags(ctx, RUN_SUBPROGRAMS, 1);
        // The old handler must be fetched before the new one is set; otherwise the recorder would
        // call itself without end.
        g_lineHandler = ctl_get_handler(ctx, CMD_LINE);
        ctl_set_handler(ctx, CMD_LINE, recording_line_handler);
    }
    std::vector<LineVisit> VisitsOf(int32_t line) const {
        std::vector<LineVisit> out;
        for (const LineVisit& v : g_visits)
            if (std::get<0>(v) == line) out.push_back(v);
        return out;
    }
};

TEST_F(ProgramFlowTest, ACallWithARepeatCountRunsTheSubProgramThatManyPasses) {
    StartWithSubPrograms();
    const RunOutcome outcome = RunProgram(
        "G0 X0\r\n"        // 0
        "M98 P100 L3\r\n"  // 1
        "G0 Y-1\r\n"       // 2
        "M2\r\n"           // 3
        "O100\r\n"         // 4
        "G91 G0 X1\r\n"    // 5
        "G90\r\n"          // 6
        "M99\r\n");        // 7
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_EQ(VisitsOf(5), (std::vector<LineVisit>{{5, 1, 1}, {5, 2, 1}, {5, 3, 1}}));
    EXPECT_EQ(VisitsOf(2), (std::vector<LineVisit>{{2, 1, 0}}));  // back with the caller's pass
    // Three passes of an incremental X1 from X0 add up to 3.
    EXPECT_NEAR(At(0), 3.0, 1e-3);
    EXPECT_NEAR(At(1), -1.0, 1e-3);
}

TEST_F(ProgramFlowTest, ACallDeeperThanTheStackStops) {
    StartWithSubPrograms();
    // O1 calls itself after each step of 0.1, so the chain never returns. With a depth of 20,
    // twenty steps would reach about 2.0, and a smaller X shows that queued moves were dropped.
    const RunOutcome outcome = RunProgram("M98 P1\r\nM2\r\nO1\r\nG91 G0 X0.1\r\nM98 P1\r\nM99\r\n");
    EXPECT_EQ(outcome.stopCode, STOP_SUB_MAX_DEPTH);
    EXPECT_EQ(outcome.text, "Sub-Program Max Depth Exceeded");
    // The look-ahead found it: what was queued behind it never runs.
    EXPECT_LT(At(0), 2.0);
}

TEST_F(ProgramFlowTest, AReturnToALabelContinuesTheMainProgramThere) {
    StartWithSubPrograms();
    const RunOutcome outcome = RunProgram(
        "G0 X0\r\n"      // 0
        "M98 P7\r\n"     // 1
        "G0 X9\r\n"      // 2: never reached
        "N20 G0 X4\r\n"  // 3
        "M2\r\n"         // 4
        "O7\r\n"         // 5
        "G0 Y-2\r\n"     // 6
        "M99 P20\r\n");  // 7
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_TRUE(VisitsOf(2).empty());
    EXPECT_EQ(VisitsOf(3), (std::vector<LineVisit>{{3, 1, 0}}));
    EXPECT_EQ(ctx->engine->interp->sub.depth, 0);
    EXPECT_NEAR(At(0), 4.0, 1e-3);
    EXPECT_NEAR(At(1), -2.0, 1e-3);
}

TEST_F(ProgramFlowTest, AProgramRepeatMakesItsPassesAndCountsParts) {
    StartWithSubPrograms();
    const RunOutcome outcome = RunProgram("G91 G0 X1\r\nG90\r\nM47 L3\r\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_NEAR(At(0), 3.0, 1e-3);
    EXPECT_EQ(VisitsOf(0), (std::vector<LineVisit>{{0, 1, 0}, {0, 2, 0}, {0, 3, 0}}));
    // Each pass counts one part, so L3 means three passes in all, not three extra ones.
    EXPECT_EQ(ctx->partsCount, 3);
}

TEST_F(ProgramFlowTest, ARepeatWithoutCountRunsUntilStopped) {
    StartWithSubPrograms();
    // The operator stops it once a few parts are done, however slow the machine.
    std::thread operatorHand([this] {
        // Waits for a fourth part, but gives up after about 30 seconds so that a stuck run is
        // still stopped.
        for (int waited = 0; ctx->partsCount <= 3 && waited < 30000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        keyboard_set_key_down(VK_CONTROL_KEY, true);
        keyboard_set_key_down(VK_SPACE_KEY, true);
    });
    const RunOutcome outcome = RunProgram("G91 G0 X0.01\r\nG90\r\nM47\r\n");
    operatorHand.join();
    EXPECT_EQ(outcome.stopCode, STOP_OPERATOR);
    EXPECT_GT(ctx->partsCount, 3);
}

TEST_F(ProgramFlowTest, AnInputJumpDecidesWhenItIsExecuted) {
    StartWithSubPrograms();
    const std::string program = "G0 X1\r\nM99 P20 H5\r\nG0 X9\r\nN20 G0 Y-1\r\nM2\r\n";
    // Input index 4 is the one H5 tests: the program counts inputs from 1, the context from 0.
    // When on, the jump to N20 skips X9 and X stays at 1; when off, X reaches 9.
    ctx->inputs.Set(4, true);
    EXPECT_EQ(RunProgram(program).stopCode, STOP_NORMAL);
    EXPECT_NEAR(At(0), 1.0, 1e-3);
    ctx->inputs.Set(4, false);
    EXPECT_EQ(RunProgram(program).stopCode, STOP_NORMAL);
    EXPECT_NEAR(At(0), 9.0, 1e-3);
    EXPECT_NEAR(At(1), -1.0, 1e-3);
}

// Under cutter compensation the jump holds the look-ahead as well: the
// compensation lets it run rather than wait for a move behind it.
TEST_F(ProgramFlowTest, AnInputJumpRunsUnderCutterCompensation) {
    StartWithSubPrograms();
    ctx->toolOffsets[1] = 0.25;
    const std::string program =
        "G0 X0 Y0\r\nG41 D1 G1 X1 F10\r\nM99 P20 H5\r\nG1 X9\r\nN20 G1 X2\r\nG40 G1 X3\r\nM2\r\n";
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "input on: jumps" : "input off: goes on");
        ctx->inputs.Set(4, on);
        g_visits.clear();
        // A run that hangs is stopped by the operator after a while.
        std::atomic<bool> ended{false};
        std::thread operatorHand([&ended] {
            for (int waited = 0; !ended && waited < 10000; waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Without this second look, a finished run would leave the stop keys pressed for the
            // next pass of the loop.
            if (ended) return;
            keyboard_set_key_down(VK_CONTROL_KEY, true);
            keyboard_set_key_down(VK_SPACE_KEY, true);
        });
        const RunOutcome outcome = RunProgram(program);
        // Set before the join, or the helper would sit out its full 10 seconds. The join in turn
        // comes before the ASSERT, because returning with an unjoined thread ends the process.
        ended = true;
        operatorHand.join();
        ASSERT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
        EXPECT_EQ(VisitsOf(3).empty(), on);
        EXPECT_NEAR(At(0), 3.0, 1e-3);
        EXPECT_NEAR(At(1), 0.0, 1e-3);
    }
}

struct PrescanCase {
    const char* program;
    uint8_t stopCode;
    int32_t line;
};

class PrescanTest : public ProgramFlowTest, public ::testing::WithParamInterface<PrescanCase> {};

TEST_P(PrescanTest, TheScanBeforeTheRunStopsAtTheFaultyLine) {
    StartWithSubPrograms();
    const PrescanCase& c = GetParam();
    const RunOutcome outcome = RunProgram(c.program);
    EXPECT_EQ(outcome.stopCode, c.stopCode);
    EXPECT_EQ(outcome.text, stop_code_english(c.stopCode));
    EXPECT_EQ(outcome.line, c.line);
    EXPECT_EQ(document.line, c.line);
    EXPECT_TRUE(g_visits.empty());  // nothing ran
    EXPECT_FALSE(document.running);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_RUNNING | RUN_STARTING));
}

INSTANTIATE_TEST_SUITE_P(Faults, PrescanTest,
                         ::testing::Values(PrescanCase{"G0 X1\r\nM2\r\nO-5\r\nM99\r\n", STOP_SUB_INVALID, 2},
                                           PrescanCase{"M2\r\nO3\r\nM99\r\nO3\r\nM99\r\n", STOP_SUB_DUPLICATE, 3},
                                           PrescanCase{"G0 X1\r\nM99 P55\r\nM2\r\n", STOP_GOTO_NOT_FOUND, 1},
                                           PrescanCase{"M98 P1\r\nM2\r\nO1\r\nN30 G0 X1\r\nM99 P30\r\n",
                                                       STOP_SUB_RETURN_MAIN, 4}));

TEST_F(ProgramFlowTest, AReturnInsideACommentIsNotExamined) {
    StartWithSubPrograms();
    // Outside the comment, the same M99 P55 would stop with STOP_GOTO_NOT_FOUND, as in the cases
    // above.
    EXPECT_EQ(RunProgram("G0 X1 (M99 P55)\r\nM2\r\n").stopCode, STOP_NORMAL);
}

TEST_F(ProgramFlowTest, SixLabelsDoNotFitATableOfFive) {
    // Has to be in place before the start, which sizes the label table from it.
    kernel_services().userSettingInt = [](const char* section, const char* key, int value) {
        return std::string(section) == "FlowCtl" && std::string(key) == "MaxSubs" ? 3 : value;
    };
    StartWithSubPrograms();
    ASSERT_EQ(ctx->engine->interp->sub.labels.size(), 5u);  // below 5 counts as 5
    const RunOutcome outcome = RunProgram("M2\r\nO1\r\nM99\r\nO2\r\nO3\r\nO4\r\nO5\r\nO6\r\nM99\r\n");
    EXPECT_EQ(outcome.stopCode, STOP_SUB_TOO_MANY);
    EXPECT_EQ(outcome.line, 7);
}

TEST_F(ProgramFlowTest, SubProgramsThatAreNotEnabledStopTheCall) {
    // StartMill alone leaves RUN_SUBPROGRAMS off.
    StartMill();
    const RunOutcome outcome = RunProgram("M98 P1\r\nM2\r\nO1\r\nM99\r\n");
    EXPECT_EQ(outcome.stopCode, STOP_SUB_DISABLED);
    EXPECT_EQ(outcome.text, "Error! Sub-Programs are not enabled!");
}

TEST_F(ProgramFlowTest, LabelsShareOneTableAndAreFoundPastCollisions) {
    StartMill();
    SubCallState& s = ctx->engine->interp->sub;
    label_table_reset(ctx->engine);
    const int32_t size = static_cast<int32_t>(s.labels.size());
    // Numbers with the same home slot, of both kinds.
    EXPECT_EQ(label_insert(1, ctx, 10, 'O'), 1);
    EXPECT_EQ(label_insert(1 + size, ctx, 11, 'O'), 1);
    // The same number as the first label but of the other kind, so it is no duplicate.
    EXPECT_EQ(label_insert(1, ctx, 12, 'N'), 1);
    EXPECT_EQ(subprog_lookup(ctx, 1 + size, 'O'), 11);
    EXPECT_EQ(subprog_lookup(ctx, 1, 'N'), 12);
    // Shares the home slot with stored labels but was never inserted, so the search must end with
    // -1 instead of returning a neighbour.
    EXPECT_EQ(subprog_lookup(ctx, 1 + 2 * size, 'O'), -1);
    EXPECT_EQ(subprog_lookup(ctx, -4, 'O'), -1);
    EXPECT_EQ(label_insert(1, ctx, 13, 'N'), 0);
    EXPECT_EQ(ctx->stopCode, STOP_SUB_DUPLICATE);
}

}  // namespace
