#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "control/kernel/core/command_records.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/position_server.h"
#include "control/kernel/sim/sim_backend.h"
#include "control/kernel/run/headless_run_host.h"
#include "control/kernel/run/run_messages.h"
#include "control/kernel/tests/run_test_support.h"
#include "platform/sync/app_exit.h"

namespace {

using run_test::RunFixture;

class RunControlTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        StartMill();
    }
};

TEST_F(RunControlTest, AProgramOfLinesAndArcsRunsOnTheSimulatedMachine) {
    const RunOutcome outcome = RunProgram(
        "G90 G20\r\n"
        "G0 X1 Y2\r\n"
        "G1 X3 F300\r\n"
        "G2 X5 Y2 I1 J0\r\n"
        "G1 Z-1\r\n"
        "M2\r\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL);
    EXPECT_EQ(outcome.text, "Normal Program Stop");
    EXPECT_NEAR(At(0), 5.0, 1e-3);
    EXPECT_NEAR(At(1), 2.0, 1e-3);
    EXPECT_NEAR(At(2), -1.0, 1e-3);
    EXPECT_FALSE(document.running);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_RUNNING));
    // A document run tells the operator how it ended.
    ASSERT_FALSE(host.ProgramMessages().empty());
    EXPECT_EQ(host.ProgramMessages().back(), "Normal Program Stop");
    EXPECT_EQ(ctx->stopCode, STOP_NORMAL);
}

TEST_F(RunControlTest, AProgramWithoutEndCodeStopsNormallyAfterItsLastLine) {
    EXPECT_EQ(RunProgram("G0 X1\r\nG0 X2").stopCode, STOP_NORMAL);
    EXPECT_NEAR(At(0), 2.0, 1e-3);
}

TEST_F(RunControlTest, AnErrorStopsAtItsLineAndColumnAfterTheLinesBeforeIt) {
    const RunOutcome outcome = RunProgram("G0 X1\r\nG0 X2\r\nG0 X3 B7\r\nG0 X4\r\nM2\r\n");
    EXPECT_EQ(outcome.stopCode, STOP_PARSE_ERROR);
    EXPECT_EQ(outcome.line, 2);
    EXPECT_EQ(outcome.column, 7);
    EXPECT_FALSE(outcome.text.empty());
    EXPECT_NEAR(At(0), 2.0, 1e-3);  // everything before the error was executed
    EXPECT_EQ(document.line, 2);    // the document shows where
    EXPECT_EQ(document.column, 6);
}

TEST_F(RunControlTest, ControlAndSpaceTogetherStopTheRunSpaceAloneDoesNot) {
    keyboard_set_key_down(VK_SPACE_KEY, true);
    EXPECT_EQ(RunProgram("G1 X2 F60\r\nM2\r\n").stopCode, STOP_NORMAL);
    keyboard_set_key_down(VK_CONTROL_KEY, true);
    const RunOutcome outcome = RunProgram("G1 X10 F1\r\nM2\r\n");
    EXPECT_EQ(outcome.stopCode, STOP_OPERATOR);
    EXPECT_EQ(outcome.text, "Operator Requested Stop");
    EXPECT_LT(At(0), 9.0);
}

TEST_F(RunControlTest, MdiLinesRunFromTheSpareTextAndGiveItBack) {
    ProgramText* spare = ctx->spareProgram;
    Load("G0 X9\r\n");
    ProgramText* document_text = ctx->program;
    ASSERT_EQ(kernel_services().runLines(ctx, {"G0 X2 Y-1\r\n", "G0 Z-2"}), 1);
    EXPECT_NEAR(At(0), 2.0, 1e-3);
    EXPECT_NEAR(At(2), -2.0, 1e-3);  // a line without its break still runs on its own
    EXPECT_EQ(ctx->program, document_text);
    EXPECT_EQ(ctx->spareProgram, spare);
    EXPECT_EQ(run_last_error(), 0);
    EXPECT_EQ(ctx->stopCode, STOP_NONE);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_MDI));
    EXPECT_TRUE(host.ProgramMessages().empty());  // a normal MDI end is not announced

    kernel_services().runLines(ctx, {"G0 X1 B2\r\n"});
    EXPECT_EQ(run_last_error(), STOP_PARSE_ERROR);
    EXPECT_EQ(host.ProgramMessages().size(), 1u);
}

TEST_F(RunControlTest, ARunStartedWhileJoggingBeginsWhenJogModeEnds) {
    ctl_set_run_flags(ctx, RUN_JOG_MODE, 1);
    std::atomic<bool> jogLeft{false};
    std::thread panel([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        jogLeft = true;
        ctl_set_run_flags(ctx, RUN_JOG_MODE, 0);
    });
    Load("G0 X1\r\nM2\r\n");
    run_program(ctx, &document);
    EXPECT_TRUE(jogLeft);
    run_wait_idle(ctx);
    panel.join();
    EXPECT_EQ(run_last_outcome().stopCode, STOP_NORMAL);
}

TEST_F(RunControlTest, ARefusedSendEndsTheRunAsUnknown) {
    ctl_set_handler(ctx, CMD_DWELL, [](void*, void*, int32_t message) { return message == HM_SEND ? 0 : 1; });
    const RunOutcome outcome = RunProgram("G0 X1\r\nG4 F1\r\nG0 X2\r\nM2\r\n");
    EXPECT_EQ(outcome.stopCode, STOP_END);
    EXPECT_EQ(outcome.text, "Unknown Error!");
    EXPECT_NEAR(At(0), 1.0, 1e-3);
}

// A hook in front of the feed moves that takes their starts: it sees each
// start once and passes it on; every other message of the move reaches the
// back-end's handler without it, and the machine moves as without a hook.
std::vector<int32_t> g_hookMessages;
CommandHandler g_feedHandler = nullptr;

int32_t start_watcher(void* first, void* second, int32_t message) {
    g_hookMessages.push_back(message);
    return g_feedHandler(first, second, message);
}

TEST_F(RunControlTest, AMessageHookTakesOnlyItsMessagesAndTheHandlerTheRest) {
    g_hookMessages.clear();
    g_feedHandler = ctl_get_handler(ctx, CMD_FEED_MOVE);
    ASSERT_TRUE(ctl_set_message_hook(ctx, CMD_FEED_MOVE, start_watcher, handler_message_bit(HM_START)));
    EXPECT_EQ(RunProgram("G90 G20\r\nG0 X1\r\nG1 X2 F300\r\nG1 Y1\r\nM2\r\n").stopCode, STOP_NORMAL);
    EXPECT_EQ(g_hookMessages, (std::vector<int32_t>{HM_START, HM_START}));
    EXPECT_NEAR(At(0), 2.0, 1e-3);
    EXPECT_NEAR(At(1), 1.0, 1e-3);

    // Taken away, the hook sees nothing of the next run.
    ASSERT_TRUE(ctl_set_message_hook(ctx, CMD_FEED_MOVE, nullptr, 0));
    g_hookMessages.clear();
    EXPECT_EQ(RunProgram("G1 X3 F300\r\nM2\r\n").stopCode, STOP_NORMAL);
    EXPECT_TRUE(g_hookMessages.empty());
    EXPECT_NEAR(At(0), 3.0, 1e-3);
    EXPECT_FALSE(ctl_set_message_hook(ctx, COMMAND_TYPE_COUNT, start_watcher, handler_message_bit(HM_START)));
}

// A handler that declares the node messages it only answers gets none of
// them; a hook that takes one of them still sees it and may pass it on.
std::vector<int32_t> g_dwellMessages;

int32_t dwell_recorder(void*, void*, int32_t message) {
    g_dwellMessages.push_back(message);
    return 1;
}

int32_t stop_watcher(void* first, void* second, int32_t message) {
    g_hookMessages.push_back(message);
    return dwell_recorder(first, second, message);
}

TEST_F(RunControlTest, AHandlerGetsNoMessageItIgnoresUnlessAHookTakesIt) {
    constexpr uint8_t kIgnored = handler_message_bit(HM_QUEUED) | handler_message_bit(HM_SEND) |
                                 handler_message_bit(HM_POLL) | handler_message_bit(HM_STOP) |
                                 handler_message_bit(HM_FREE);
    ctl_set_handler(ctx, CMD_DWELL, dwell_recorder);
    g_dwellMessages.clear();
    EXPECT_EQ(RunProgram("G4 F1\r\nM2\r\n").stopCode, STOP_NORMAL);
    const std::vector<int32_t> all{HM_LOOKAHEAD, HM_QUEUED, HM_SEND, HM_START, HM_POLL, HM_STOP, HM_FREE};
    EXPECT_EQ(g_dwellMessages, all);

    handler_declare_ignored(dwell_recorder, kIgnored);
    g_dwellMessages.clear();
    EXPECT_EQ(RunProgram("G4 F1\r\nG0 X1\r\nM2\r\n").stopCode, STOP_NORMAL);
    EXPECT_EQ(g_dwellMessages, (std::vector<int32_t>{HM_LOOKAHEAD, HM_START}));
    EXPECT_NEAR(At(0), 1.0, 1e-3);

    g_hookMessages.clear();
    g_dwellMessages.clear();
    ASSERT_TRUE(ctl_set_message_hook(ctx, CMD_DWELL, stop_watcher, handler_message_bit(HM_STOP)));
    EXPECT_EQ(RunProgram("G4 F1\r\nM2\r\n").stopCode, STOP_NORMAL);
    EXPECT_EQ(g_hookMessages, (std::vector<int32_t>{HM_STOP}));
    EXPECT_EQ(g_dwellMessages, (std::vector<int32_t>{HM_LOOKAHEAD, HM_START, HM_STOP}));

    // Withdrawn, the declaration leaves every message to the handler again.
    ASSERT_TRUE(ctl_set_message_hook(ctx, CMD_DWELL, nullptr, 0));
    handler_declare_ignored(dwell_recorder, 0);
    g_dwellMessages.clear();
    EXPECT_EQ(RunProgram("G4 F1\r\nM2\r\n").stopCode, STOP_NORMAL);
    EXPECT_EQ(g_dwellMessages, all);
}

// The operator's spindle switch holds for one run at a time: spindle
// commands vanish while it is off and reach the machine again, through
// whatever transform the back-end gave them, once it is on.
int g_spindleCommands = 0;

int32_t spindle_counter(void*, void*, int32_t message) {
    if (message == HM_START) ++g_spindleCommands;
    return 1;
}

CommandBlock* keep_as_it_is(ExecEngine*, CommandBlock* block) { return block; }
constexpr uint8_t kEveryMessage = 0xFF;

TEST_F(RunControlTest, SpindleCommandsComeBackWhenTheSpindleIsEnabledAgain) {
    ASSERT_TRUE(ctl_set_message_hook(ctx, CMD_SPINDLE, spindle_counter, kEveryMessage));
    const char* program = "G20 G90\r\nS500 M3\r\nG0 X1\r\nM5\r\nM2\r\n";
    for (const TransformHandler own : {ctx->transforms[CMD_SPINDLE], &keep_as_it_is}) {
        ctl_set_transform(ctx, CMD_SPINDLE, own);
        const struct {
            bool disabled;
            bool counted;
        } runs[] = {{false, true}, {true, false}, {false, true}, {true, false}, {true, false}, {false, true}};
        int run = 0;
        for (const auto& r : runs) {
            ctl_set_run_flags(ctx, RUN_SPINDLE_DISABLED, r.disabled ? 1 : 0);
            g_spindleCommands = 0;
            EXPECT_EQ(RunProgram(program).stopCode, STOP_NORMAL) << "run " << run;
            EXPECT_EQ(g_spindleCommands > 0, r.counted) << "run " << run;
            EXPECT_EQ(ctx->transforms[CMD_SPINDLE], own) << "after run " << run;
            ++run;
        }
    }
    ctl_set_run_flags(ctx, RUN_SPINDLE_DISABLED, 0);
    ASSERT_TRUE(ctl_set_message_hook(ctx, CMD_SPINDLE, nullptr, 0));
}

TEST_F(RunControlTest, AVerifyRunMovesNothingAndEndsItsVerification) {
    EXPECT_EQ(RunProgram("G0 X3\r\nG1 Y-2 F10\r\nM2\r\n", true).stopCode, STOP_NORMAL);
    EXPECT_DOUBLE_EQ(At(0), 0.0);
    EXPECT_DOUBLE_EQ(At(1), 0.0);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_VERIFY));
    EXPECT_EQ(ctx->ops, &sim_operations());
}

TEST_F(RunControlTest, TheEstimateAddsUpTheMovesAndAFixedCostPerMove) {
    // 60 s and 30 s of feed moves, and 5.66 ms per move on top.
    EXPECT_EQ(Estimate("G1 X10 F10\r\nG1 X15\r\nM2\r\n"),
              "Estimated Time (HH:MM:SS): 00:01:30\nEstimated Distance (in): 15");
    EXPECT_FALSE(document.running);
    EXPECT_EQ(ctx->stopCode, STOP_NONE);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_VERIFY | RUN_MDI));
    EXPECT_EQ(ctx->estimating, 0u);
    // Rapids count at the rapid feed: 10 inches at 600 per minute is one second.
    EXPECT_EQ(Estimate("G0 X10\r\nG4 F2\r\nM2\r\n").substr(0, 35), "Estimated Time (HH:MM:SS): 00:00:03");
    EXPECT_DOUBLE_EQ(At(0), 0.0);
}

// A host whose progress window the operator cancels at its third update.
class CancellingHost : public HeadlessRunHost {
public:
    void ProgressUpdate(int) override { ++updates; }
    bool ProgressShown() override { return true; }
    bool ProgressCancelled() override { return updates >= 3; }
    std::atomic<int> updates{0};
};

// Cancelled from its progress window, an estimate stops at the line it had
// reached, shows no result and leaves the document at that line.
TEST_F(RunControlTest, AnEstimateCancelledFromItsProgressStopsAtItsLine) {
    EXPECT_NE(Estimate("G1 X1 F10\r\nM2\r\n"), "");
    const std::string before = run_last_estimate();
    CancellingHost cancelling;
    run_set_host(&cancelling);
    std::string program;
    for (int i = 1; i <= 100; ++i) program += "G1 X" + std::to_string(i % 7) + " F10\r\n";
    program += "M2\r\n";
    Load(program);
    run_estimate(ctx, &document);
    run_wait_idle(ctx);
    run_set_host(&host);
    EXPECT_EQ(cancelling.updates.load(), 3);
    EXPECT_EQ(run_last_estimate(), before) << "no new result";
    EXPECT_FALSE(document.running);
    EXPECT_EQ(document.line, 10) << "the third update's line: one every fifth line from the first";
    EXPECT_EQ(ctx->estimating, 0u);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_VERIFY | RUN_MDI));
}

TEST_F(RunControlTest, AStatusTextStaysThroughTheNextNodeStartAndGoesAtTheOneAfter) {
    run_show_status(ctx, "Tool~change \\bnow", 1);
    run_status_sink(ctx, nullptr, 2);
    run_status_sink(ctx, nullptr, 2);
    run_status_sink(ctx, nullptr, 2);
    const auto statuses = host.Statuses();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], "Tool\nchange now");
    EXPECT_EQ(statuses[1], "");
    EXPECT_TRUE(host.Pauses().empty());
    // A text with "!" also pauses the run, showing it.
    run_show_status(ctx, "Check the vise!", 0);
    ASSERT_EQ(host.Pauses().size(), 1u);
    EXPECT_EQ(host.Pauses()[0], "Check the vise!");
    EXPECT_EQ(run_send_message(UWM_RUN_QUERY, 0, 0, false), RUN_QUERY_ANSWER);
}

// "Dist to go" is the end of the move under way less where the machine is:
// once the run and a jog after it have ended, nothing is left to go.
TEST_F(RunControlTest, NothingIsLeftToGoOnceARunAndAJogAfterItHaveEnded) {
    ASSERT_EQ(RunProgram("G90 G20\r\nG0 X1 Y2\r\nM2\r\n").stopCode, STOP_NORMAL);
    auto expect_nothing_to_go = [&](const char* when) {
        ctl_publish_positions(ctx, 0xF);
        const auto target = ctx->positionServer->Target();
        const auto at = ctx->positionServer->Positions();
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(target[i], at[i]) << when << ", axis " << i;
    };
    expect_nothing_to_go("after the run");
    ctx->jogStep = 0.5;
    ctx->continuousJog = 0;
    ctl_jog(ctx, 0x1, 0);
    manualClock.advance(60000);
    ASSERT_NEAR(Position(0), 1.5, 1e-6);
    expect_nothing_to_go("after the jog");
}

TEST_F(RunControlTest, AProgrammedPauseWaitsForTheOperatorToContinue) {
    std::atomic<int> pauses{0};
    host.onPause = [&](const std::string&) {
        ++pauses;
        ctl_set_run_flags(ctx, RUN_PAUSED, 1);
        // The operator presses Continue a little later.
        std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ctl_resume(ctx);
        }).detach();
    };
    const RunOutcome outcome = RunProgram("G0 X1\r\nM0\r\nG0 X2\r\nM2\r\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL);
    EXPECT_EQ(pauses.load(), 1);
    EXPECT_NEAR(At(0), 2.0, 1e-3);
}

// A wait for an input nobody sets lasts until the operator stops the run
// or the program closes; either ends it as a Stop, before the next line.
TEST_F(RunControlTest, AWaitForAnInputEndsOnStopAndOnTheExitEvent) {
    const struct {
        const char* name;
        std::function<void(ControlContext*)> end;
    } cases[] = {
        {"Stop",
         [](ControlContext* c) {
             c->stopCode = STOP_OPERATOR;
             ctl_abort(c);
         }},
        {"exit event", [](ControlContext*) { platform::app_exit_event().set(); }},
    };
    ctx->validInputs.Set(2, true);
    ctx->inputs.Set(2, false);
    for (const auto& c : cases) {
        std::thread ender;
        host.onStatus = [&](int, const std::string& text) {
            if (text.rfind("Waiting for Input #3", 0) != 0 || ender.joinable()) return;
            ender = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                c.end(ctx);
            });
        };
        const RunOutcome outcome = RunProgram("M66 H3\r\nG0 X1\r\nM2\r\n");
        if (ender.joinable()) ender.join();
        platform::app_exit_event().reset();
        host.onStatus = nullptr;
        EXPECT_EQ(outcome.stopCode, STOP_OPERATOR) << c.name;
        EXPECT_NEAR(At(0), 0.0, 1e-9) << c.name;
    }
}

}  // namespace
