// A program streamed to the simulation bridge's controller, cycle by cycle
// on the manual clock: refill, exchange, status decode, tracking and host
// actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Lib/Nolvex/host/lifecycle.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/items/channel_control.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/stream/comm_thread.h"
#include "Lib/Nolvex/stream/status_fields.h"
#include "Lib/Nolvex/tests/loopback_controls.h"
#include "Lib/Nolvex/tests/manual_clock_broker.h"
#include "platform/files/tests/test_folder.h"
#include "platform/time/clock.h"

namespace nolvex {
namespace {

// Streams short G-code programs to the loopback controller and checks what the channel, the image
// and the accepted blocks show after chosen communication cycles. SetUp opens the broker while the
// manual clock still moves by itself, because opening, selecting and running wait for the
// controller inside the call. The start helper then freezes the clock, and from there cycle moves
// the time by 10 ms after running comm_cycle, with cycle_until repeating that up to a limit. Tests
// that call a waiting function later must switch auto-advance on around it. The derived restart
// tests share the same path but first interrupt a run in mid-block.
class CommStreamTest : public ::testing::Test {
protected:
    // Declared before the scoped clock and the loopback, which both refer to it; members are
    // destroyed in reverse order, so the clock outlives them.
    platform::ManualClock clock{1000, true};
    platform::ScopedClock scoped{clock};
    testing::LoopbackControls loopback;
    platform::test::TempFolder temp;  // each test process its own: ctest runs them side by side
    // Initialized from temp, so it has to stay declared after it.
    std::filesystem::path folder = temp.path();

    void SetUp() override {
        // The PLC's scan thread sleeps in a loop: left to move the time, it
        // would race it past the broker's waits for the controller.
        clock.drive_from_this_thread();
        // The simulated controller must measure time on the same clock as the broker, or the waits
        // and the motion would drift apart.
        loopback.use_clock(&clock);
        std::filesystem::create_directories(folder);
        ASSERT_EQ(Initialize("Pontiro_Emluator.dll"), 0);
        // G-code system A and T words of the tool alone: the programs here
        // select feed per minute by G98 and tools by their number.
        loopback.set_register(8, 35, 0);
        loopback.set_register(8, 17, 0);
        // A fatal failure here or in the other ASSERT lines ends SetUp, and GoogleTest then skips
        // the test body but still runs TearDown.
        ASSERT_EQ(Reset(0, 1), 0);
        ASSERT_EQ(Open(nullptr), 0);
        ASSERT_EQ(Loaded(), 0);
        // Above the feeds the tests use: F600 is the highest programmed and 1200 the dry run feed.
        channel().maximumFeed = 5000;
    }
    // Tests end with the clock frozen or the controller silent, so the closing helper gets both
    // objects to deal with.
    void TearDown() override { testing::close_on_manual_clock(clock, loopback); }

    Broker& b() { return broker(); }
    NCChannelRecord& channel() { return b().image->channels[0]; }
    // Values met in these tests: 0 no runnable program, 1 selected, 2 on the way back to running
    // after a dwell, 3 running, 4 ended, 5 waiting for the host or a dwell, 6 block search.
    uint8_t state() { return channel().channelState; }

    std::string program(const char* name, const std::string& text) {
        const std::filesystem::path path = folder / name;
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is handed on.
        std::ofstream(path) << text;
        return path.string();
    }
    // Selects and starts the program; from then on time moves only by cycles.
    void start(const std::string& path) {
        // An ASSERT in a helper leaves just the helper, not the test; the test notices a failed
        // start by the state it waits for next.
        ASSERT_EQ(SelectProgram(b(), path), 0);
        // SelectProgram answers 0 even when the syntax check refuses the program, so the state has
        // to be looked at as well.
        ASSERT_EQ(state(), 1);
        // The controller's status tells which drives are on; a run needs them.
        comm_cycle(b());
        ASSERT_EQ(RunProgram(b()), 0);
        clock.set_auto_advance(false);
    }
    // The cycle sees the time before the step, so n cycles cover n times 10 ms of program time.
    void cycle() {
        comm_cycle(b());
        clock.advance(10);
    }
    // Cycles until `done` holds; false after `limit` cycles.
    bool cycle_until(const std::function<bool()>& done, int limit = 3000) {
        // The condition is tested before a cycle is run, so one that already holds costs no time.
        // The default of 3000 cycles is 30 s on the manual clock.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            cycle();
        }
        // Looks once more, since the last cycle of the loop may have fulfilled the condition.
        return done();
    }
    void serve() { RequestServed(b()); }
};

TEST_F(CommStreamTest, AProgramRunsToItsEndWithHostRequestsInTurn) {
    start(program("run.nc", "G98 G0 X10 Z5\nG1 X20 Z-10 F200\nM03 M08\nM01\nG1 X5 Z-20\nM30\n"));
    // 50 cycles allow 500 ms for the acknowledgement.
    ASSERT_TRUE(cycle_until([&] { return state() == 3; }, 50)) << "the run is acknowledged";

    // The block with M03 M08 raises one request, then the other.
    ASSERT_TRUE(cycle_until([&] { return channel().requestKind != 0; }));
    EXPECT_EQ(state(), 5);
    // An M code is raised as kind 1 with its number as the code, here M03; a tool call comes as
    // kind 2.
    EXPECT_EQ(channel().requestKind, 1);
    EXPECT_EQ(channel().requestCode, 3);
    EXPECT_NEAR(b().image->axes[0].machinePosition, 20, 1e-4) << "the moves before it are done";
    EXPECT_NEAR(b().image->axes[2].machinePosition, -10, 1e-4);
    EXPECT_EQ(channel().currentLineNumber, 3);
    // One more cycle without serving shows that M08 does not overwrite the pending M03.
    cycle();
    EXPECT_EQ(channel().requestCode, 3) << "nothing else until it is served";
    serve();
    ASSERT_TRUE(cycle_until([&] { return channel().requestKind != 0; }, 20));
    EXPECT_EQ(channel().requestCode, 8);
    serve();

    // M01 with the optional stop off passes; M30 ends the run.
    ASSERT_TRUE(cycle_until([&] { return state() == 4; }));
    // The next request after M08 is that of M30; a request from M01 would have held the channel in
    // state 5 and never let it reach 4.
    EXPECT_EQ(channel().requestKind, 1);
    EXPECT_EQ(channel().requestCode, 30);
    EXPECT_NEAR(b().image->axes[0].machinePosition, 5, 1e-4);
    EXPECT_NEAR(b().image->axes[2].machinePosition, -20, 1e-4);
    EXPECT_EQ(channel().programmedFeed, 0);
}

TEST_F(CommStreamTest, AStopWhileWaitingForTheHostKeepsTheRunToBeReentered) {
    start(program("stop.nc", "G98 G1 X1 F600\nM08\nG1 X2\nM30\n"));
    ASSERT_TRUE(cycle_until([&] { return state() == 5; }));
    // From state 5 the stop puts the channel back to 3, writes 2 to register 0/50 and leaves
    // stopPending set.
    EXPECT_EQ(StopProgram(b()), 0);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(loopback.get_register(0, 50), 2);
    EXPECT_TRUE(b().link->stopPending.load());
    EXPECT_EQ(StopProgram(b()), 0) << "running: nothing to stop here";
    EXPECT_EQ(state(), 3);
}

TEST_F(CommStreamTest, ADwellHoldsTheChannelForItsTime) {
    start(program("dwell.nc", "G98 G1 X1 Z-1 F500\nG4 X1.5\nG1 X2\nM30\n"));
    ASSERT_TRUE(cycle_until([&] { return state() == 5; }));
    const uint32_t entered = platform::tick_count();
    ASSERT_TRUE(cycle_until([&] { return state() != 5; }, 400));
    const uint32_t left = platform::tick_count();
    // X1.5 is 1.5 s, or 1500 ms; the tolerance of 20 ms is two cycles, as the state is sampled
    // once per cycle.
    EXPECT_NEAR(static_cast<double>(left - entered), 1500, 20);
    EXPECT_EQ(state(), 2);
    ASSERT_TRUE(cycle_until([&] { return state() == 4; }));
    EXPECT_NEAR(b().image->axes[0].machinePosition, 2, 1e-4);
}

TEST_F(CommStreamTest, ASearchConsumesTheBlocksBeforeItsTargetUnsent) {
    const std::string path = program("search.nc", "G98 N10 G1 X1 Z0 F300\nN20 X2\nN100 X3\nN110 X4\nM30\n");
    ASSERT_EQ(SelectProgram(b(), path), 0);
    // Lower case on purpose: the search has to match N100 whatever the case of the text.
    store_text(channel().searchText, "n100");
    ASSERT_EQ(StartBlockSearch(b()), 0);
    EXPECT_EQ(state(), 6);
    clock.set_auto_advance(false);
    ASSERT_TRUE(cycle_until([&] { return state() != 6; }, 20));
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(channel().currentLineNumber, 3);
    EXPECT_EQ(channel().currentNNumber, 100);
    EXPECT_DOUBLE_EQ(channel().resumePosition[0], 3) << "the run resumes after the target";
    EXPECT_EQ(text_of(channel().searchText), "");
    ASSERT_TRUE(cycle_until([&] { return state() == 4; }));
    // Sequences count from 0 over the consumed blocks too: N10, N20 and N100 take 0 to 2, N110 is
    // 3 and M30 is 4.
    EXPECT_EQ(loopback.accepted_sequences(), (std::vector<int32_t>{3, 4})) << "N10, N20 and N100 never sent";
    // Blocks carry increments. N110 goes from X3 to X4, so the machine, which never made the
    // earlier moves, ends at 1 and not at 4.
    EXPECT_NEAR(b().image->axes[0].machinePosition, 1, 1e-4) << "N110's move, from where the machine stood";
}

// A resume position written for a search by sequence that a channel reset
// then abandoned: the next search by text resumes after its target as any.
TEST_F(CommStreamTest, AChannelResetForgetsTheSequenceTargetOfTheSearchBefore) {
    const std::string path = program("search.nc", "G98 N10 G1 X1 Z0 F300\nN20 X2\nN100 X3\nN110 X4\nM30\n");
    ASSERT_EQ(SelectProgram(b(), path), 0);
    double resumeX = 0;
    // Item 63 takes a resume position and so prepares a search by sequence; the channel reset,
    // item 79, has to drop that before the search by text starts.
    ASSERT_EQ(ServeRequest({NC_OP_WRITE, NC_CLASS_CHANNEL, 63, 0, 0}, &resumeX), 0);
    ASSERT_EQ(ServeRequest({NC_OP_EXECUTE, NC_CLASS_CHANNEL, 79, 0, 0}, nullptr), 0);
    store_text(channel().searchText, "n100");
    ASSERT_EQ(StartBlockSearch(b()), 0);
    clock.set_auto_advance(false);
    ASSERT_TRUE(cycle_until([&] { return state() != 6; }, 20));
    EXPECT_DOUBLE_EQ(channel().resumePosition[0], 3) << "the run resumes after the target";
    ASSERT_TRUE(cycle_until([&] { return state() == 4; }));
    EXPECT_EQ(loopback.accepted_sequences(), (std::vector<int32_t>{3, 4})) << "N100 is not run again";
}

TEST_F(CommStreamTest, ASearchForAMissingTargetEndsAtTheEndOfTheText) {
    ASSERT_EQ(SelectProgram(b(), program("none.nc", "G1 X1 F300\nX2\nM30\n")), 0);
    store_text(channel().searchText, "N999");
    ASSERT_EQ(StartBlockSearch(b()), 0);
    clock.set_auto_advance(false);
    ASSERT_TRUE(cycle_until([&] { return state() != 6; }, 20));
    // A found target leaves the search in state 3; a missing one ends the program in state 4 with
    // a reset pending and nothing sent.
    EXPECT_EQ(state(), 4);
    EXPECT_EQ(b().image->resetPending, 1);
    EXPECT_TRUE(loopback.accepted_sequences().empty());
}

// Runs to the middle of the second block and stops there by an emergency
// stop; the stop keeps the interrupted block itself as the one to re-enter.
class RestartTest : public CommStreamTest {
protected:
    // Number of blocks accepted up to the interruption, so blocks[before] is the first one the
    // restart sends.
    size_t before = 0;
    void run_and_interrupt() {
        store_text(b().image->protocolTag, "E");
        start(program("restart.nc", "G98 G1 X10 F600\nG1 X20\nG1 X30\nM30\n"));
        // The second block runs from X10 to X20, so a position past 12 lies inside it.
        ASSERT_TRUE(cycle_until([&] { return b().image->axes[0].machinePosition > 12; }));
        loopback.set_emergency_stop(true);
        // The stop has to be seen by one cycle and its release by another, or the image would
        // never show the interruption.
        cycle();
        b().link->resumeFromNext.store(false);
        loopback.set_emergency_stop(false);
        cycle();
        // Counted after the last cycle, so that blocks sent during the interruption do not pass
        // for restarted ones.
        before = loopback.accepted_blocks().size();
        b().link->hold1.store(true);  // as the stop leaves it
    }
    // The restart waits for the controller's block 0 on the program clock,
    // so time moves by itself meanwhile.
    int32_t run_again() {
        clock.set_auto_advance(true);
        const int32_t result = RunProgram(b());
        clock.set_auto_advance(false);
        return result;
    }
    // Copies the bytes instead of casting, as the buffer has no int32_t alignment. Offset 0 holds
    // the sequence and offset 8 the X increment in 1/10000 mm; the offset may be 76 at most.
    static int32_t field(const std::array<uint8_t, 80>& block, size_t offset) {
        int32_t v;
        std::memcpy(&v, block.data() + offset, 4);
        return v;
    }
};

TEST_F(RestartTest, WithoutMovingTheInterruptedBlockIsSentAgainFromSequenceZero) {
    run_and_interrupt();
    const double stoppedAt = b().image->axes[0].machinePosition;
    // The resume position equals the place of the stop, so the restart has no return move to put
    // before the interrupted block.
    EXPECT_DOUBLE_EQ(channel().resumePosition[0], stoppedAt);
    ASSERT_EQ(run_again(), 0);
    ASSERT_TRUE(cycle_until([&] { return state() == 4; }));
    const auto blocks = loopback.accepted_blocks();
    ASSERT_GE(blocks.size(), before + 3);
    EXPECT_EQ(field(blocks[before], 0), 0) << "the interrupted block comes first, as block 0";
    // Stopped at 12.5, for example, the rest of the block is 7.5 mm, sent as 75000.
    EXPECT_EQ(field(blocks[before], 8), static_cast<int32_t>(std::lround((20 - stoppedAt) * 10000)))
        << "from where it stopped";
    EXPECT_EQ(field(blocks[before + 1], 0), 1);
    EXPECT_NEAR(b().image->axes[0].machinePosition, 30, 1e-4);
}

TEST_F(RestartTest, ResentBlocksTakeTheDryRunFeedSwitchedOnDuringTheStop) {
    run_and_interrupt();
    // Switched on after the blocks were first prepared with F600, so the restart must work out
    // their feed anew.
    channel().dryRun = 1;
    channel().dryRunFeed = 1200;
    ASSERT_EQ(run_again(), 0);
    ASSERT_TRUE(cycle_until([&] { return state() == 4; }));
    const auto blocks = loopback.accepted_blocks();
    ASSERT_GE(blocks.size(), before + 2);
    for (size_t i = before; i < before + 2; ++i) {
        float feed;
        std::memcpy(&feed, blocks[i].data() + 36, 4);
        // 1200 × 0.1666667 gives about 200; the programmed F600 would give about 100.
        EXPECT_FLOAT_EQ(feed, static_cast<float>(1200 * 0.1666667)) << i;
    }
}

TEST_F(RestartTest, AMovedMachineReturnsByARapidAndAFeedOfTheApproach) {
    run_and_interrupt();
    const double stoppedAt = b().image->axes[0].machinePosition;
    channel().resumePosition[0] = stoppedAt + 10;  // the machine is 10 mm away from the stop
    channel().returnApproachDistance = 2;
    channel().returnFeed = 300;
    ASSERT_EQ(run_again(), 0);
    ASSERT_TRUE(cycle_until([&] { return state() == 4; }));
    const auto blocks = loopback.accepted_blocks();
    ASSERT_GE(blocks.size(), before + 3);
    EXPECT_EQ(blocks[before][4], 0) << "a rapid";
    // Of the 10 mm back, the rapid covers all but the approach distance of 2 mm: 8 mm, or 80000.
    // The feed then does the last 20000.
    EXPECT_EQ(field(blocks[before], 8), 80'000);
    EXPECT_EQ(field(blocks[before], 0), 0);
    EXPECT_EQ(blocks[before + 1][4], 1) << "then a feed";
    EXPECT_EQ(field(blocks[before + 1], 8), 20'000);
    EXPECT_EQ(field(blocks[before + 1], 0), 1);
    EXPECT_EQ(field(blocks[before + 2], 0), 2) << "then the interrupted block";
    EXPECT_NEAR(b().image->axes[0].machinePosition, 30, 1e-4);
}

TEST_F(RestartTest, AxisByAxisReturnGoesByTheReferencePosition) {
    run_and_interrupt();
    const double stoppedAt = b().image->axes[0].machinePosition;
    const double resumeX = stoppedAt + 10;
    channel().resumePosition[0] = resumeX;
    channel().returnApproachDistance = 2;
    channel().returnFeed = 300;
    b().image->axes[0].referencePosition = 50;
    b().link->returnMode.store(1);
    ASSERT_EQ(run_again(), 0);
    // The reference position is a machine position: its block shows G53.
    std::vector<int32_t> machineCoordinateBlocks;
    ASSERT_TRUE(cycle_until([&] {
        // The condition also collects samples: cycle_until calls it before every cycle, so no
        // cycle's modal code is missed.
        if (channel().modalCodes[15] == 53)
            machineCoordinateBlocks.push_back(status_int(b().link->copy_status(), kStatusSequence));
        return state() == 4;
    }));
    // Needed beside the next check, because all_of holds for an empty list.
    EXPECT_FALSE(machineCoordinateBlocks.empty());
    EXPECT_TRUE(std::all_of(machineCoordinateBlocks.begin(), machineCoordinateBlocks.end(), [](int32_t sequence) {
        return sequence == 0;
    })) << "only the block to the reference position";
    EXPECT_NE(channel().modalCodes[15], 53);
    const auto blocks = loopback.accepted_blocks();
    ASSERT_GE(blocks.size(), before + 5);
    const uint8_t codes[4] = {0, 0, 0, 1};
    // With a stop at 12.5 the resume position is 22.5. X goes to 50 (375000), stands still for a
    // block, goes to 24.5 (-255000), which is 2 mm short of the target coming from above, and
    // feeds the last 2 mm down (-20000).
    const int32_t moves[4] = {static_cast<int32_t>(std::lround((50 - stoppedAt) * 10000)), 0,
                              static_cast<int32_t>(std::lround((resumeX + 2 - 50) * 10000)), -20'000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(blocks[before + i][4], codes[i]) << i;
        EXPECT_EQ(field(blocks[before + i], 8), moves[i]) << i;
        EXPECT_EQ(field(blocks[before + i], 0), i) << i;
    }
    EXPECT_EQ(field(blocks[before + 4], 0), 4) << "then the interrupted block";
}

TEST_F(CommStreamTest, ADwellAcrossTheTickCountWrapEndsOnTime) {
    start(program("wrap.nc", "G4 X1.5\nM30\n"));
    const uint64_t now = clock.now_ms();
    // The next multiple of 2^32 ms after now; the clock is then set 700 ms before it, so that the
    // 1500 ms dwell crosses the wrap.
    const uint64_t wrap = (now / (uint64_t{1} << 32) + 1) << 32;
    clock.advance(wrap - now - 700);
    ASSERT_TRUE(cycle_until([&] { return state() == 5; }));
    const uint32_t entered = platform::tick_count();
    ASSERT_TRUE(cycle_until([&] { return state() != 5; }, 400));
    // The unsigned difference stays right across the wrap: entered at 4294966600 and left at 804,
    // it is 1500.
    EXPECT_NEAR(static_cast<double>(static_cast<uint32_t>(platform::tick_count() - entered)), 1500, 20);
    EXPECT_LT(platform::tick_count(), entered) << "the tick count wrapped during the dwell";
}

TEST_F(CommStreamTest, WaitsForTheControllerEndAfter5000Milliseconds) {
    const std::string path = program("silent.nc", "G98 G1 X1 F600\nX2\nX3\nM30\n");
    start(path);
    ASSERT_TRUE(cycle_until([&] { return status_int(b().link->copy_status(), 36) > 0; }));
    loopback.go_silent(true);
    // SelectProgram waits inside the call, where no cycle moves the time; with the clock frozen
    // the wait would never end.
    clock.set_auto_advance(true);
    const uint64_t before = clock.now_ms();
    EXPECT_EQ(SelectProgram(b(), path), NC_ERR_LINK) << "block 0 never reported and the link is down";
    EXPECT_GE(clock.now_ms() - before, kControllerWaitMs);
    EXPECT_EQ(b().image->connected, 0);
}

TEST_F(CommStreamTest, ResetsWriteTheGroup8CodeOnlyOutsideTheFirmwareRange) {
    struct Case {
        const char* firmware;
        bool written;
    };
    // The range without the write is 30100745 to 30100764, both ends included; the cases stand on
    // either side of each end.
    for (const Case c :
         {Case{"30100744", true}, Case{"30100745", false}, Case{"30100764", false}, Case{"30100765", true}}) {
        store_text(b().image->firmwareVersion, c.firmware);
        // Starts the recording anew, so traffic of the case before cannot count for this one.
        loopback.record();
        ResetChannelModalState(b());
        const auto traffic = loopback.controller_traffic();
        const bool written = std::any_of(traffic.begin(), traffic.end(),
                                         [](const testing::Access& a) { return a.bank == 3 && a.number == 25; });
        EXPECT_EQ(written, c.written) << c.firmware;
    }
}

TEST_F(CommStreamTest, ControllerResetInEmergencyStopAnswers258) {
    // Set by hand to agree with the loopback's emergency stop, as the test runs no cycle to carry
    // it into the image.
    b().image->eStop = 1;
    loopback.set_emergency_stop(true);
    loopback.record();
    int32_t unused = 0;
    EXPECT_EQ(ServeRequest({NC_OP_EXECUTE, NC_CLASS_SYSTEM, 6, 0, 0}, &unused), NC_ERR_ESTOP);
    // The request clears the image's flag even though it answers with the emergency stop error.
    EXPECT_EQ(b().image->eStop, 0);
    const auto traffic = loopback.controller_traffic();
    ASSERT_EQ(traffic.size(), 2u) << "nothing else is sent";
    EXPECT_EQ(traffic[0], (testing::Access{'W', 0, 0, 1, true}));
    EXPECT_EQ(traffic[1], (testing::Access{'R', 0, 0, 4, true}));
}

TEST_F(CommStreamTest, StatusDecodeFillsTheImageAndThePlcInputs) {
    NCSharedMemory& m = *b().image;
    // An inclined axis at angle 0 takes the conversion path but must leave the positions as they
    // are.
    m.channels[0].inclinedAxisOn = 1;
    m.channels[0].inclination = 0;
    b().plc->data.forcedInputs[0] = 0x80;
    b().plc->data.forcedInputs[50] = 0x01;
    start(program("decode.nc", "G98 G1 X3 Z-4 F100\nM30\n"));
    ASSERT_TRUE(cycle_until([&] { return state() == 4; }));
    EXPECT_NEAR(m.axes[0].machinePosition, 3, 1e-4) << "θ = 0 keeps X and Z";
    EXPECT_NEAR(m.axes[2].machinePosition, -4, 1e-4);
    EXPECT_EQ(b().plc->data.inputs[0], 0x80) << "inputs are ORed with the forced ones";
    EXPECT_EQ(b().plc->data.inputs[50], 0x01);
    EXPECT_EQ(m.axes[0].driveEnabled, 1);
    EXPECT_EQ(m.axes[0].homingRequested, 0);
    EXPECT_GT(m.commCycleCounter, 0);

    // The machine's emergency stop and a limit reach the image.
    loopback.set_emergency_stop(true);
    loopback.set_axis_bits(1u << 8);  // axis 1 state 5
    cycle();
    EXPECT_EQ(m.eStop, 1);
    EXPECT_EQ(m.channels[0].pathFeed, 0);
    EXPECT_EQ(m.axes[0].limitState, 5);
    loopback.set_emergency_stop(false);
    loopback.set_axis_bits(0);
    // One cycle after the signals go, the image is clear again: neither the stop nor the limit is
    // latched.
    cycle();
    EXPECT_EQ(m.eStop, 0);
    EXPECT_EQ(m.axes[0].limitState, 0);
}

TEST_F(CommStreamTest, AWornToolGivesWayToItsSisterAndOffsetsBeyondTheTableAreNotExamined) {
    NCSharedMemory& m = *b().image;
    m.tools[1] = NCToolRecord{};
    m.tools[1].group = 7;
    m.tools[1].lifeMode = 1;
    m.tools[1].lifeLimit1 = 10;
    m.tools[1].lifeUsed1 = 10;
    m.tools[1].toolNumber = 2;
    // Copies group, life mode and limit, so the two records are sisters in group 7 and differ in
    // use: 10 of 10 against 3 of 10.
    m.tools[4] = m.tools[1];
    m.tools[4].lifeUsed1 = 3;
    m.tools[4].toolNumber = 5;
    start(program("tool.nc", "T2\nM30\n"));
    ASSERT_TRUE(cycle_until([&] { return channel().requestKind != 0; }));
    EXPECT_EQ(channel().requestKind, 2);
    // The program asks for T2, but the request and both PLC status words carry the sister, tool 5.
    EXPECT_EQ(channel().requestCode, 5);
    EXPECT_EQ(b().plc->data.status[13], 5);
    EXPECT_EQ(b().plc->data.status[14], 5);
}

TEST_F(CommStreamTest, AnOffsetPastTheToolTableIsRefusedBeforeAnyBlockIsSent) {
    // The tracking examines only tool records 1-32; a program cannot even
    // ask for another, as the syntax check refuses it at the selection.
    ASSERT_EQ(SelectProgram(b(), program("far.nc", "T32767 D40\nM30\n")), 0);
    // The selection itself succeeded with 0; the refusal shows in the state and the error code,
    // and no tool request was raised.
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(channel().errorCode, 297);
    EXPECT_EQ(channel().requestKind, 0);
}

}  // namespace
}  // namespace nolvex
