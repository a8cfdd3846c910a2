/*
 * Runs short programs through the engine of a test mill and checks what the block handlers did, by
 * their recorded messages, started blocks, status texts, pauses, stop codes and end positions.
 * RunLines takes program text; other tests call Prepare, push a hand-made block onto parseList and
 * run that, which bypasses the parser. Flags and error records live in ctx and can carry over from
 * one run to the next within a test, so several tests reset them in between. The later tests put
 * recording fakes in place of the data-output files and the machine view and take them out again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "control/kernel/exec/comp_stage.h"
#include "control/kernel/machine/machine_view.h"
#include "control/kernel/parse/parse_context.h"
#include "control/kernel/tests/exec_test_support.h"

namespace {

using exec_test::EngineFixture;
using Types = std::vector<uint32_t>;
using Texts = std::vector<std::string>;

class HandlersTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        StartMill();
    }
    // The messages of one type, repeated polls shown once.
    std::vector<std::string> MessagesOf(uint32_t type) const {
        std::vector<std::string> out;
        // Entries read "type:message". The colon belongs to the prefix so that type 4 does not
        // also match entries of type 44.
        const std::string prefix = std::to_string(type) + ":";
        for (const std::string& m : messages) {
            if (m.rfind(prefix, 0) != 0) continue;
            const std::string message = m.substr(prefix.size());
            // Drops a message only when it equals the one kept just before it: 1, 2, 2, 2, 3
            // becomes 1, 2, 3, while a message that comes back later is kept.
            if (out.empty() || out.back() != message) out.push_back(message);
        }
        return out;
    }
    void ForgetError() {
        // The record is deleted here and the pointer cleared, so that the next run starts without
        // the old error and nothing deletes it twice.
        delete ctx->errorRecord;
        ctx->errorRecord = nullptr;
    }
};

TEST_F(HandlersTest, EveryBlockGoesThroughTheProtocolInOrder) {
    Record(CMD_FEED_MOVE);
    Record(CMD_LINE);
    EXPECT_EQ(RunLines({"G1 X1 F60"}), STOP_NORMAL);
    // The move and the line block must both see this same sequence; the polls are folded into one
    // by MessagesOf.
    const Texts protocol{"6", "4", "5", "1", "2", "3", "8"};  // look-ahead, queued, send, start, poll, stop, free
    EXPECT_EQ(MessagesOf(CMD_FEED_MOVE), protocol);
    EXPECT_EQ(MessagesOf(CMD_LINE), protocol);
    EXPECT_NEAR(Position(0), 1.0, 1e-9);
    EXPECT_EQ(ctx->line, 0);
}

TEST_F(HandlersTest, ADwellCountsDownInTenthsAndLastsItsTime) {
    Record(CMD_DWELL);
    EXPECT_EQ(RunLines({"G4 F2.5"}, 1), STOP_NORMAL);
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.front(), "Programmed Pause...  2.5 Seconds remaining");
    EXPECT_EQ(statuses[1], "Programmed Pause...  2.4 Seconds remaining");
    EXPECT_EQ(statuses[statuses.size() - 2], "Programmed Pause...  0.0 Seconds remaining");
    EXPECT_EQ(statuses.back(), "") << "the status is cleared at the end";
    // From 2.5 down to 0.0 in tenths makes 26 texts, and the empty one that clears the status is
    // the 27th.
    EXPECT_EQ(statuses.size(), 27u) << "each tenth shown once";
    uint64_t started = 0, stopped = 0;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i] == "7:1") started = messageTimes[i];
        if (messages[i] == "7:3") stopped = messageTimes[i];
    }
    // Measured from the start message to the stop message in milliseconds: the dwell may not end
    // early and may run over by 2 at most.
    EXPECT_GE(stopped - started, 2500u);
    EXPECT_LE(stopped - started, 2502u);
}

TEST_F(HandlersTest, ADwellOfZeroEndsAtItsFirstPoll) {
    EXPECT_EQ(RunLines({"G4 F0"}), STOP_NORMAL);
    // Even without any waiting time the dwell shows its text once and then clears the status.
    EXPECT_EQ(statuses, (Texts{"Programmed Pause...  0.0 Seconds remaining", ""}));
}

TEST_F(HandlersTest, SafeRapidsLiftFirstAndPlungeLast) {
    ctl_set_run_flags(ctx, RUN_RAPID_Z_SAFE, 1);
    // The second line rises from Z1 to Z3, so Z moves before X. The third descends to Z1, so X
    // moves before Z. Each of them is split into two single-axis rapids, which with the first line
    // makes five.
    EXPECT_EQ(RunLines({"G0 Z1", "G0 X5 Z3", "G0 X0 Z1"}), STOP_NORMAL);
    std::vector<std::pair<int, double>> moves;  // mask and the end of the moving axis
    for (const auto& s : StartedOf(CMD_RAPID)) {
        // The mask has one bit for each axis, 0x1 for X and 0x4 for Z, and picks which coordinate
        // of the end point to compare.
        const AxisPoint& e = s.copy.line.end;
        moves.emplace_back(e.mask, e.mask == 0x4 ? e.v[2] : e.v[0]);
    }
    const std::vector<std::pair<int, double>> expected{{0x4, 1}, {0x4, 3}, {0x1, 5}, {0x1, 0}, {0x4, 1}};
    EXPECT_EQ(moves, expected);
    EXPECT_DOUBLE_EQ(StartedOf(CMD_RAPID)[2].copy.line.start[2], 3.0) << "X moves at the new height";
    EXPECT_NEAR(Position(2), 1.0, 1e-9);
}

TEST_F(HandlersTest, AZeroLengthMoveIsNeverQueued) {
    // Y0.0000001 is not exactly zero but still counts as no movement, so neither line starts a
    // block.
    EXPECT_EQ(RunLines({"G1 X0 Y0.0000001 F10", "G0 Z0"}), STOP_NORMAL);
    EXPECT_EQ(StartedTypes(), Types{});
}

TEST_F(HandlersTest, MovesBeyondTheSoftLimitsStopTheRunBeforeMoving) {
    ctl_set_run_flags(ctx, RUN_HOMED | RUN_SOFT_LIMITS, 1);
    // The first line runs and leaves X at 1. The move to X25 stops the run, so the last line is
    // not reached, which the position check below confirms.
    EXPECT_EQ(RunLines({"G0 X1", "G1 X25 F10", "G0 X2"}), STOP_PARSE_ERROR);
    EXPECT_EQ(StopText(), "Motion Exceeds Soft Limits! Correct program, or change or disable Soft Limits.");
    EXPECT_NEAR(Position(0), 1.0, 1e-9);
    ForgetError();

    // The arc starts and ends at the same point, so a check of its end points alone could not find
    // the excess; the path between them has to be checked.
    EXPECT_EQ(RunLines({"G0 X18 Y0", "G3 X18 Y0 I1.5 J0"}), STOP_PARSE_ERROR) << "an arc bulging out";
    EXPECT_EQ(StartedOf(CMD_FEED_MOVE).size(), 0u);
    ForgetError();

    // This is the same field that callback_limit_override sets to 1 in a later test. The
    // soft-limit flags stay on, so the override alone accounts for the move passing.
    ctx->softLimitOverride = 1;
    EXPECT_EQ(RunLines({"G0 X1", "G1 X19 F600"}), STOP_NORMAL) << "the override lets it pass";
    ctl_set_run_flags(ctx, RUN_HOMED | RUN_SOFT_LIMITS, 0);
}

struct SetDataCase {
    const char* line;
    int32_t code;
    const char* text;
};

// HandlersTest already derives from the gtest Test class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class SetDataTest : public HandlersTest, public ::testing::WithParamInterface<SetDataCase> {};

TEST_P(SetDataTest, InvalidSetDataStopsTheRunAtThatBlock) {
    const SetDataCase& c = GetParam();
    // The bad line stands between two rapids. An end position of 1 shows both that the line before
    // it ran and that the one after it did not.
    EXPECT_EQ(RunLines({"G0 X1", c.line, "G0 X2"}), STOP_PARSE_ERROR) << c.line;
    ASSERT_NE(ctx->errorRecord, nullptr);
    EXPECT_EQ(ctx->errorRecord->code, c.code);
    EXPECT_EQ(StopText(), c.text);
    EXPECT_NEAR(Position(0), 1.0, 1e-9) << "the lines before it ran";
    EXPECT_FALSE(ctx->HasRunFlags(RUN_HOMED)) << "no protected flag was touched";
    ForgetError();
}

constexpr const char* kUnknownSetData = "Unknown or incomplete Set Data command";

// The depth cases sit just outside the range, at 0 and 33. In the L5 H2 commands R is a decimal
// bit mask, for example 16384 = 2^14 and 8388608 = 2^23, and P1 sets the bits while P0 clears
// them. A protected bit is refused in both directions.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetDataTest,
    ::testing::Values(SetDataCase{"G10 L0 P33", 1, "Invalid P-code.   It must be between 1 and 32 inclusive"},
                      SetDataCase{"G10 L0 P0", 1, "Invalid P-code.   It must be between 1 and 32 inclusive"},
                      SetDataCase{"G10 L0", 1054, kUnknownSetData}, SetDataCase{"G10 L5 P1", 1054, kUnknownSetData},
                      SetDataCase{"G10 L5 H4 P1", 1054, kUnknownSetData},
                      SetDataCase{"G10 L5 H2 P1", 1054, kUnknownSetData},
                      SetDataCase{"G10 L7 H1 P1", 1054, kUnknownSetData},
                      // Protected run flags: homed, running, waiting for a drain, paused, and a negative R.
                      SetDataCase{"G10 L5 H2 P1 R8388608", 1054, kUnknownSetData},
                      SetDataCase{"G10 L5 H2 P1 R16384", 1054, kUnknownSetData},
                      SetDataCase{"G10 L5 H2 P0 R256", 1054, kUnknownSetData},
                      SetDataCase{"G10 L5 H2 P1 R67108864", 1054, kUnknownSetData},
                      SetDataCase{"G10 L5 H2 P1 R-1", 1054, kUnknownSetData}));

TEST_F(HandlersTest, SetDataSwitchesAllowedRunFlagsAndTheHold) {
    // 262144 is 2^18, the bit of RUN_RAPID_Z_SAFE. It must still be set after the first run ends,
    // so that the second run has something to clear.
    EXPECT_EQ(RunLines({"G10 L5 H2 P1 R262144"}), STOP_NORMAL);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_RAPID_Z_SAFE));
    EXPECT_EQ(RunLines({"G10 L5 H2 P0 R262144", "G10 L0 P8"}), STOP_NORMAL);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_RAPID_Z_SAFE));
    EXPECT_EQ(comp_depth(), 8);
}

TEST_F(HandlersTest, TheLookAheadDepthCannotChangeDuringCompensation) {
    // The same G10 L0 P8 is accepted in the test above; here G41 has switched compensation on
    // first, and that makes the difference.
    EXPECT_EQ(RunLines({"G41 D1 X1", "G10 L0 P8"}), STOP_PARSE_ERROR);
    EXPECT_EQ(StopText(), "You can not change Precalc Buffer Size while Cutter Comp is active.");
    ForgetError();
}

TEST_F(HandlersTest, RotaryFeedCountsTheSweptLength) {
    Prepare({});
    // The rotary settings are put into the interpreter and parser state by hand, after Prepare,
    // because the run mill is a three-axis machine.
    engine->interp->axisCount = 4;
    engine->interp->partRadius = 1.0;
    engine->parse->switchBits |= 0x2;
    ctx->dpi = 1.0;
    // Gives one block just the look-ahead message and returns the feed it was left with. The feed
    // is read before the list is freed, because that releases the block, and the next call then
    // starts with an empty list.
    auto feed_of = [&](Point4 end, uint8_t mask) {
        CommandBlock* b = block_new_feed_move(AxisPoint{end, POINT_MACHINE, mask}, 10.0, Point4{});
        blist_push_back(&engine->parseList, b);
        handler_motion(engine, b, HM_LOOKAHEAD);
        const double feed = b->line.feed;
        blist_free_all(&engine->parseList);
        return feed;
    };
    const double a = 3.0 * std::numbers::pi / 180.0;  // 3 degrees on a radius of 1
    // X travels 4 while the surface travels a = 0.0524, so the true path is sqrt(16 + a * a). The
    // feed grows by the ratio of that path to the X travel alone, from 10 to about 10.0009.
    EXPECT_NEAR(feed_of({4, 0, 0, 3}, 0x9), 10.0 * std::sqrt(16 + a * a) / 4.0, 1e-12);
    EXPECT_DOUBLE_EQ(feed_of({0, 0, 0, 3}, 0x8), 10.0) << "the rotary axis alone keeps the programmed feed";
    engine->interp->feedMode = 1;
    EXPECT_NEAR(feed_of({0, 0, 0, 3}, 0x8), 10.0 * a, 1e-12) << "inverse-time mode";
}

TEST_F(HandlersTest, WaitsOnInputsThatAreNotEnabledDisappear) {
    // The input is on before the run starts, so the wait that remains can end.
    ctx->inputs.Set(4, true);
    EXPECT_EQ(RunLines({"M66 H3", "M66 H5", "G0 X1"}), STOP_NORMAL);
    EXPECT_EQ(StartedTypes(), (Types{CMD_WAIT_INPUT_ON, CMD_RAPID}));
    // The block carries 4 while the status text says #5: the stored number counts from zero, the
    // shown one from one.
    EXPECT_EQ(StartedOf(CMD_WAIT_INPUT_ON)[0].copy.intValue, 4);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), "Waiting for Input #5 to go ON...");
}

TEST_F(HandlersTest, ASkipOnAnInputThatIsNotEnabledIsDroppedAndLeavesNoTrace) {
    // Input 9 is not enabled: the probe must not move, and the lines after it
    // start where the machine stands, as if the skip were not there.
    EXPECT_EQ(RunLines({"G0 X1", "G31 X1.5 Y0.5 F10 H9", "G91 G0 X1", "G90 G0 X4 Y2"}), STOP_NORMAL);
    EXPECT_EQ(StartedTypes(), (Types{CMD_RAPID, CMD_RAPID, CMD_RAPID}));
    const auto rapids = StartedOf(CMD_RAPID);
    ASSERT_EQ(rapids.size(), 3u);
    EXPECT_DOUBLE_EQ(rapids[1].copy.line.start[0], 1.0) << "the incremental move starts where the machine is";
    // The incremental 1 is added to X1. Had the end point of the dropped skip been kept, the move
    // would run from 1.5 to 2.5.
    EXPECT_DOUBLE_EQ(rapids[1].copy.line.end.v[0], 2.0);
    EXPECT_DOUBLE_EQ(rapids[2].copy.line.start[0], 2.0);
    EXPECT_DOUBLE_EQ(rapids[2].copy.line.start[1], 0.0) << "Y never went to the skip's end point";
    EXPECT_NEAR(Position(0), 4.0, 1e-9);
    EXPECT_NEAR(Position(1), 2.0, 1e-9);
}

TEST_F(HandlersTest, MessagesShowWaitOrStop) {
    // The leading ^ makes the message wait and is not part of the text shown.
    EXPECT_EQ(RunLines({"M70 (^Check the part)"}), STOP_NORMAL);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), "Check the part");
    EXPECT_EQ(pauses.size(), 1u) << "a waiting message pauses the run";

    ctl_set_run_flags(ctx, RUN_WARNINGS_AS_ERRORS, 1);
    // The leading ~ marks a warning. With the flag set it ends the run, so the rapid after it does
    // not move X.
    EXPECT_EQ(RunLines({"M70 (~Hot spindle)", "G0 X1"}), STOP_WARNING_AS_ERROR);
    EXPECT_NEAR(Position(0), 0.0, 1e-9);
    ctl_set_run_flags(ctx, RUN_WARNINGS_AS_ERRORS, 0);
}

TEST_F(HandlersTest, AProgramStopPausesAtItsLine) {
    EXPECT_EQ(RunLines({"G0 X1", "M0"}), STOP_NORMAL);
    EXPECT_EQ(pauses, (Texts{"Pause at Line 2"}));
}

TEST_F(HandlersTest, TheFourthAxisIsIgnoredOnAThreeAxisMachineWithOneWarning) {
    EXPECT_EQ(RunLines({"G1 X1 A10 F60", "G1 X2 A20"}), STOP_NORMAL);
    const auto warnings = StartedOf(CMD_MESSAGE);
    // Both lines program A, yet the warning comes once, and X still reaches 2.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_STREQ(warnings[0].copy.message.text, "Warning: 4th axis is ignored in verify and 3-axis modes");
    EXPECT_EQ(warnings[0].copy.message.flags, MSG_WARNING | MSG_WAIT);
    EXPECT_NEAR(Position(0), 2.0, 1e-9);
}

TEST_F(HandlersTest, ADelayCallbackWaitsItsTime) {
    Prepare({});
    // The pointer argument is not an address: it carries the delay itself, 300 milliseconds, as a
    // number.
    blist_push_back(&engine->parseList, block_new_callback(callback_delay, reinterpret_cast<void*>(uintptr_t{300})));
    const uint64_t before = platform::now_ms();
    EXPECT_EQ(Run(1), STOP_NORMAL);
    EXPECT_GE(platform::now_ms() - before, 300u);
    EXPECT_LE(platform::now_ms() - before, 310u);
}

TEST_F(HandlersTest, TheLimitOverrideCallbackHoldsTheLookAheadUntilItRuns) {
    Prepare({});
    CommandBlock* b = block_new_callback(callback_limit_override, nullptr);
    blist_push_back(&engine->parseList, b);
    // A single step is enough for the look-ahead to raise the barrier. The override is checked
    // only after the full run, when the callback has been executed.
    exec_step(engine);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_QUEUE_BARRIER));
    EXPECT_EQ(Run(), STOP_NORMAL);
    EXPECT_EQ(ctx->softLimitOverride, 1u);
}

}  // namespace

namespace {

// Data-output files that only record what they are asked.
struct FakeFiles {
    static inline std::vector<std::string> log;
    static inline int open = 0;
    static void* Find(ControlContext*, const char* name) {
        // An empty name stands for the file already in use, and a named file is not found, so it
        // goes through Open each time. The address of the flag serves as a non-null handle; Write
        // and Close ignore it.
        return (open && std::string(name).empty()) ? &open : nullptr;
    }
    static void* Open(ControlContext*, const char* name, bool append) {
        log.push_back(std::string("open ") + name + (append ? " append" : ""));
        open = 1;
        return &open;
    }
    static bool Write(ControlContext*, void*, const char* text, int32_t, std::string&) {
        log.push_back(std::string("write ") + text);
        return true;
    }
    static void Close(ControlContext*, void*) {
        log.push_back("close");
        open = 0;
    }
};

class DataOutputTest : public HandlersTest {
protected:
    void SetUp() override {
        HandlersTest::SetUp();
        FakeFiles::log.clear();
        FakeFiles::open = 0;
        handler_set_data_output_files({FakeFiles::Find, FakeFiles::Open, FakeFiles::Write, FakeFiles::Close});
    }
    void TearDown() override {
        // The installed functions outlive the fixture, so an empty set replaces them; otherwise
        // later tests would still write into this log.
        handler_set_data_output_files({});
        HandlersTest::TearDown();
    }
    uint8_t Output(const char* text) {
        Prepare({});
        blist_push_back(&engine->parseList, block_new_data_output(text, 0));
        return Run();
    }
};

TEST_F(DataOutputTest, NameOptionsAndTextAreReadFromTheCommand) {
    EXPECT_EQ(Output("( Log.txt , A) X=@X"), STOP_NORMAL);
    EXPECT_EQ(Output("(Log.txt)"), STOP_NORMAL);
    EXPECT_EQ(Output("(,C)"), STOP_NORMAL);
    // Blanks around the name and the option are dropped, but the text after the parenthesis keeps
    // its leading blank. Placeholders such as @X reach Write unexpanded. Without text the three
    // positions are written by default, and (,C) writes an empty text to the open file and then
    // closes it.
    EXPECT_EQ(FakeFiles::log,
              (Texts{"open Log.txt append", "write  X=@X", "open Log.txt", "write @X @Y @Z", "write ", "close"}));
}

TEST_F(DataOutputTest, BadCommandsStopTheRunWithTheirCodes) {
    EXPECT_EQ(Output("no parentheses"), STOP_M22_FORMAT);
    EXPECT_EQ(StopText(), "M22 Command Format Error");
    // SetUp has cleared the open flag, so the empty name finds no file to go on with.
    EXPECT_EQ(Output("(,C)"), STOP_M22_OPEN) << "no file used before";
    EXPECT_EQ(StopText(), "Error opening file for M22");
    handler_set_data_output_files({});
    EXPECT_EQ(Output("(Log.txt)"), STOP_M22_OPEN) << "without data-output files nothing can be opened";
}

// Commands and resets go into one list, so the test can check their order relative to each other.
class FakeView : public MachineView {
public:
    bool IsWindowAlive() const override { return true; }
    void OnOutput101(bool) override {}
    void ShowValue(double) override {}
    void SendCommand(const char* command) override { calls.push_back(command); }
    void ResetToolTable() override { calls.push_back("reset"); }
    Texts calls;
};

TEST_F(HandlersTest, SelectingAToolUpdatesTheMachineView) {
    FakeView view;
    set_machine_view(&view);
    Prepare({});
    blist_push_back(&engine->parseList, block_new_select_tool(7));
    EXPECT_EQ(Run(), STOP_NORMAL);
    // The view is a local object, so its pointer is withdrawn before the object goes out of scope.
    set_machine_view(nullptr);
    EXPECT_EQ(ctx->currentTool, 7);
    // The tool table has to be reset between the two SETRENDER commands, not before or after them.
    EXPECT_EQ(view.calls, (Texts{"SETRENDER 1 0", "reset", "SETRENDER 1 1"}));
}

TEST_F(HandlersTest, OutputsTheMachineLacksAreDropped) {
    EXPECT_EQ(RunLines({"M62 H10", "M8"}), STOP_NORMAL);
    // M62 H10 names an output this mill does not have and starts nothing; M8 starts the one block,
    // for output 1, which is still on after the run ends.
    EXPECT_EQ(StartedTypes(), (Types{CMD_OUTPUT_ON}));
    EXPECT_EQ(StartedOf(CMD_OUTPUT_ON)[0].copy.intValue, 1);
    EXPECT_TRUE(ctl_output_is_on(ctx, 1));
}

}  // namespace
