// The stepper command handlers that decide what the card is told: the kind
// of card move a block becomes, the door procedure a door command runs, and
// the wait before a spindle turned round starts again.
#include <gtest/gtest.h>

#include "control/backends/shared/spindle_start.h"
#include "control/backends/stepper/backend/pv_backend.h"
#include "control/backends/stepper/tests/pv_fixture.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/queue_node.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "platform/time/clock.h"

namespace stepper::testing {
namespace {

// A context whose back-end record holds the fixture's device.
class StepperHandlerTest : public StepperTest {
protected:
    // The settings must be in place before the device is opened, because opening configures it
    // from them. The back-end record only borrows the device; the fixture keeps ownership.
    void attach(const std::string& ini) {
        settings(ini);
        ASSERT_TRUE(open_and_configure());
        ctx_.kind = KIND_STEPPER;
        hw_ctl_alloc_record(&ctx_);
        hw_record(&ctx_)->device = device_.get();
    }
    // The record lets go of the device before the base fixture tears down, so nothing reached
    // through the context still points at it. A test that never attached may have no record, hence
    // the check.
    void TearDown() override {
        if (hw_record(&ctx_)) hw_record(&ctx_)->device = nullptr;
        reset_kernel_services();
        StepperTest::TearDown();
    }
    // Card input n at the level, read by the device's next input pass.
    void card_input(int n, bool on) {
        card_->set_input(n, on);
        settle(n, on);
        device_->Step();
    }
};

// Runs only the HM_QUEUED stage, where the handler translates the block into the PVQueueItem in
// the node's backendStorage. The card is not moved; the item's fields are the whole result.
TEST_F(StepperHandlerTest, EachMoveBecomesItsCardMoveWithTheOverrideOnlyWhereItApplies) {
    attach("[PVConfig]\nSPU=1000 1000 1000\nAxisAccel=50 50 50\nAxisBaseFeed=60 60 60\n");
    // Differs from the 10 given to the feed moves, so the expected feed shows whether the handler
    // took the rapid rate from the context or the feed from the block.
    ctx_.rapidFeed = 80;
    struct Case {
        const char* name;
        uint32_t type;
        uint32_t lineFlags;
        bool rapidOverride;
        uint8_t kind;
        bool noOverride;
        double feed;
    };
    // A rapid carries the no-override flag unless the rapid override is on, and a thread pass
    // carries it in both states, since changing the feed during a pass would spoil the thread. The
    // chord mark outranks the thread flag: with both set, the move is a plain feed that follows
    // the override.
    const Case cases[] = {
        {"feed move", CMD_FEED_MOVE, 0, false, PV_ITEM_FEED, false, 10},
        {"rapid", CMD_RAPID, 0, false, PV_ITEM_RAPID, true, 80},
        {"rapid under the rapid override", CMD_RAPID, 0, true, PV_ITEM_RAPID, false, 80},
        {"thread pass", CMD_FEED_MOVE, LINE_THREAD_MOVE, false, PV_ITEM_THREAD, true, 10},
        {"thread pass under the rapid override", CMD_FEED_MOVE, LINE_THREAD_MOVE, true, PV_ITEM_THREAD, true, 10},
        {"chord of an arc", CMD_FEED_MOVE, LINE_THREAD_MOVE | LINE_CHORD_MARK, false, PV_ITEM_FEED, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written for each case, also with 0, so that the override of an earlier case does not
        // carry over.
        ctl_set_run_flags(&ctx_, RUN_RAPID_OVERRIDE, c.rapidOverride ? 1 : 0);
        AxisPoint end{};
        end.v[0] = -1.5;
        end.v[1] = -1.05;
        // Bits 0 and 1 name X and Y, the two axes given an end value. The point is marked as
        // machine coordinates, and the item is expected to hold the same numbers unshifted.
        end.mask = 3;
        point_set_kind(end, POINT_MACHINE);
        PVQueueItem item;
        QueueNode node{};
        node.backendStorage = &item;
        node.block = c.type == CMD_RAPID ? block_new_rapid(end, Point4{-0.5, -1.0, 0, 0})
                                         : block_new_feed_move(end, 10, Point4{-0.5, -1.0, 0, 0});
        ASSERT_NE(node.block, nullptr);
        // The flags are added to those the block was created with, not put in their place.
        node.block->line.flags |= c.lineFlags;
        EXPECT_EQ(pv_move_handler(&ctx_, &node, HM_QUEUED), 1);
        EXPECT_EQ(item.kind, c.kind);
        EXPECT_EQ((item.flags & kPvItemNoOverride) != 0, c.noOverride);
        EXPECT_DOUBLE_EQ(item.feed, c.feed);
        EXPECT_DOUBLE_EQ(item.end[0], -1.5);
        EXPECT_DOUBLE_EQ(item.end[1], -1.05);
        block_free(node.block);
    }
}

// G92.1 zeroes the card's counters of the axes it names, by the card axes
// that drive them, once everything before has run and before anything
// after starts; plain G92 and a verify run leave the counters alone.
TEST_F(StepperHandlerTest, SetPositionZeroesTheCardCountersOfTheNamedAxesOnly) {
    struct Case {
        const char* name;
        const char* axisMap;
        uint8_t axes;
        bool zeroes;
        bool verify;
        const char* cardCall;  // null: the counters are left alone
    };
    // The expected argument is a bit mask of card axes, not logical ones. With the map "1 0 2", X
    // is driven by card axis 1 and gives 2, while X and Z (0x5) use card axes 1 and 2 and give 2 +
    // 4 = 6.
    const Case cases[] = {
        {"G92.1 X", "0 1 2", 0x1, true, false, "resetAxisPositions 1"},
        {"G92.1 X, swapped card axes", "1 0 2", 0x1, true, false, "resetAxisPositions 2"},
        {"G92.1 Y, swapped card axes", "1 0 2", 0x2, true, false, "resetAxisPositions 1"},
        {"G92.1 X Z, swapped card axes", "1 0 2", 0x5, true, false, "resetAxisPositions 6"},
        {"G92 X", "0 1 2", 0x1, false, false, nullptr},
        {"G92.1 X in verify", "0 1 2", 0x1, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's device goes first, so that attach opens one configured with this
        // case's AxisMap.
        device_.reset();
        attach(std::string("[PVConfig]\nAxisMap=") + c.axisMap + "\n");
        ctl_set_run_flags(&ctx_, RUN_VERIFY, c.verify ? 1 : 0);
        // Drops the calls recorded while the device was opened, leaving only those the handler
        // makes.
        api_->clear();
        AxisPoint shift{};
        shift.mask = c.axes;
        QueueNode node{};
        node.block = block_new_set_position(shift, Point4{1, -1, 0, 0}, Point4{1, 1, 0, 0}, c.zeroes);
        ASSERT_NE(node.block, nullptr);
        pv_set_position_handler(&ctx_, &node, HM_QUEUED);
        // The drain flags must be set at the queued stage, before the node starts. Cases that
        // leave the counters alone must not set them, as they would make the run stop for nothing.
        EXPECT_EQ(node.flags & (NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER),
                  c.cardCall ? NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER : 0u);
        pv_set_position_handler(&ctx_, &node, HM_START);
        std::vector<std::string> resets;
        for (const std::string& call : api_->calls()) {
            if (call.rfind("resetAxisPositions", 0) == 0) resets.push_back(call);
        }
        // Comparing the whole list also catches a second reset or one with another mask, while
        // unrelated card calls were filtered out above.
        EXPECT_EQ(resets, c.cardCall ? std::vector<std::string>{c.cardCall} : std::vector<std::string>{});
        block_free(node.block);
    }
}

// The door (output 101) of a machine with an automatic door: card input 7
// reports the spindle turning (222), card input 8 the air pressure (3).
const char* const kDoorMachine =
    "[Settings]\nOptions=16\n[PVConfig]\nInMap0=113 0 8\nInMap1=121 0 9\nOutMap0=0 0 1\nOutMap1=101 0 5\n";

// Drives one door command through its stages. start, poll and stop share node_, and after the
// queued stage they call through node_.handler, because the output handler has by then replaced
// itself with the door procedure.
class DoorCommandTest : public StepperHandlerTest {
protected:
    void SetUp() override {
        StepperHandlerTest::SetUp();
        attach(kDoorMachine);
        // One step lets the device read its inputs before a test relies on them.
        device_->Step();
    }
    // A door command queued, sent and started as the run does it.
    void start(bool open) {
        node_.block = block_new_output(open, 101);
        node_.handler = pv_output_handler;
        ASSERT_EQ(pv_output_handler(&ctx_, &node_, HM_QUEUED), 1);
        EXPECT_EQ(node_.handler, &pv_door_handler) << "the door procedure runs the node";
        EXPECT_EQ(node_.flags & (NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER), NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER);
        EXPECT_EQ(node_.handler(&ctx_, &node_, HM_SEND), 1);
        EXPECT_EQ(node_.handler(&ctx_, &node_, HM_START), 1);
    }
    int32_t poll() { return node_.handler(&ctx_, &node_, HM_POLL); }
    void stop() { node_.handler(&ctx_, &node_, HM_STOP); }
    // Frees the block a test left in the node. The table test frees its own blocks and empties the
    // node after each case, so no block is freed twice.
    void TearDown() override {
        block_free(node_.block);
        StepperHandlerTest::TearDown();
    }
    QueueNode node_{};
};

// Covers three outcomes: a refusal that stops the run, a move made at once, and a move that waits
// for its conditions. The spindle output being on refuses the opening, a spindle still turning
// delays it, and missing air delays both opening and closing.
TEST_F(DoorCommandTest, TheDoorMovesOnlyWithTheSpindleOffStoppedAndAirThere) {
    struct Case {
        const char* name;
        bool open;
        bool spindleOn;
        bool turning;
        bool air;
        int stopCode;
        bool doneAtOnce;  // else done once the spindle has stopped and air is there
        bool doorAtEnd;
    };
    // A refused opening also counts as done at once: the first poll ends the node, with the stop
    // code set and the door still closed.
    const Case cases[] = {
        {"open with the spindle on", true, true, false, true, STOP_DOOR_SPINDLE_ON, true, false},
        {"open with the spindle on and turning", true, true, true, true, STOP_DOOR_SPINDLE_ON, true, false},
        {"open", true, false, false, true, STOP_NONE, true, true},
        {"open while the spindle still turns", true, false, true, true, STOP_NONE, false, true},
        {"open without air", true, false, false, false, STOP_NONE, false, true},
        {"open while it turns and without air", true, false, true, false, STOP_NONE, false, true},
        {"close", false, false, false, true, STOP_NONE, true, false},
        {"close without air", false, false, false, false, STOP_NONE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx_.stopCode = STOP_NONE;
        // The door begins in the opposite state to the one commanded, so a move shows as a change
        // and a wait as no change.
        device_->SetOutput(101, !c.open);
        device_->SetOutput(0, c.spindleOn);
        card_input(7, c.turning);
        card_input(8, c.air);
        ASSERT_EQ(device_->InputOn(222), c.turning);
        ASSERT_EQ(device_->InputOn(3), c.air);
        start(c.open);
        EXPECT_EQ(ctx_.stopCode, c.stopCode);
        EXPECT_EQ(poll() != 0, c.doneAtOnce);
        if (!c.doneAtOnce) {
            EXPECT_EQ(device_->OutputOn(101), !c.open) << "the door waits";
            // The conditions are met one at a time. For the case that turns and has no air, the
            // first poll gives 0, the poll after the spindle stops still gives 0, and the one
            // after air arrives gives 1.
            if (c.turning) {
                card_input(7, false);
                EXPECT_EQ(poll() != 0, c.air) << "the spindle has stopped";
            }
            card_input(8, true);
            EXPECT_EQ(poll(), 1) << "air is there";
        }
        stop();
        EXPECT_EQ(device_->OutputOn(101), c.doorAtEnd);
        EXPECT_EQ(ctx_.outputs.Test(101), c.doorAtEnd) << "the control's image follows the door";
        block_free(node_.block);
        // The next case needs a fresh node, since this one still holds the door handler, its drain
        // flags and a pointer to the freed block.
        node_ = QueueNode{};
    }
}

// A machine that never gets its air gives up after five seconds, but only
// on inputs read after the bound, and leaves the door where it was.
TEST_F(DoorCommandTest, AirThatNeverComesStopsTheRunAfterItsBound) {
    card_input(8, false);
    // Starts from the present time, so the device, already opened under the previous clock, sees
    // no jump. From here time moves only when the test advances it.
    platform::ManualClock clock(platform::now_ms());
    platform::ScopedClock scoped(clock);
    clock.drive_from_this_thread();
    start(true);
    EXPECT_EQ(poll(), 0);
    // 4900 ms is still inside the five-second bound; the further 200 ms make 5100 and pass it.
    clock.advance(4900);
    EXPECT_EQ(poll(), 0);
    clock.advance(200);
    EXPECT_EQ(poll(), 0) << "no input pass since the bound";
    device_->InputPass();
    EXPECT_EQ(poll(), 0) << "a pass that may have begun before it";
    // Only a second pass after the bound is sure to have begun after it, so its reading of missing
    // air can be believed and the wait gives up.
    device_->InputPass();
    EXPECT_EQ(poll(), 1);
    EXPECT_EQ(ctx_.stopCode, STOP_BACKEND_FAULT);
    stop();
    EXPECT_FALSE(device_->OutputOn(101));
    // The card's engine thread waits on this clock: it stops before the
    // clock goes.
    clock.drive_from_any_thread();
    // The record drops its pointer before the device is destroyed, which also leaves TearDown
    // nothing stale to find.
    hw_record(&ctx_)->device = nullptr;
    device_.reset();
    api_->put_DriverMode(0);
}

// The callback command that a spindle start sequence puts between stopping
// a spindle that turned the other way and starting it again.
CommandHandler stop_wait_of(TransformHandler transform, ExecEngine& engine) {
    // The transform is expected to replace the plain spindle command with a sequence, whose
    // generator produces the actual steps on demand.
    CommandBlock* sequence = transform(&engine, block_new_spindle(2));
    EXPECT_EQ(sequence ? sequence->type : 0u, static_cast<uint32_t>(CMD_SEQUENCE));
    if (!sequence) return nullptr;
    CommandHandler wait = nullptr;
    // Two generator calls reach the wait. Each puts its blocks on the engine's interpret list,
    // which is emptied here before the next call so that nothing is left in the engine for the
    // following case.
    for (int step = 0; step < 2; ++step) {
        sequence->sequence.generator(&engine, sequence);
        while (CommandBlock* b = engine.interpretList.first) {
            blist_remove(&engine.interpretList, b);
            // Only the function pointer is kept, so it stays usable after its block is freed.
            // Without a callback block the result is null, which the caller asserts against.
            if (b->type == CMD_CALLBACK) wait = b->callback.function;
            block_free(b);
        }
    }
    block_free(sequence);
    return wait;
}

// Uses the shared start transform directly. Its wait looks at the turning input alone, as a
// contrast to the stepper's transform, which also waits out the run-down time.
CommandBlock* nextmove_style_transform(ExecEngine* engine, CommandBlock* block) {
    return hw_spindle_start_transform(engine, block);
}

// Takes the wait callback out of each start sequence and runs it alone, against a set stop time
// and a set state of the turning input.
TEST(StepperSpindleStart, ASpindleTurnedRoundStartsOnlyOnceItHasRunDown) {
    constexpr uint32_t kRunDownMs = 4000;
    platform::ManualClock clock(100000, false);
    platform::ScopedClock scoped(clock);
    ControlContext ctx;
    InterpreterContext interp{};  // the spindle turned forward
    ExecEngine engine;
    engine.interp = &interp;
    engine.ctx = &ctx;
    ctx.spindleStartDelay = static_cast<int32_t>(kRunDownMs);
    struct Case {
        const char* name;
        TransformHandler transform;
        bool turning;
        uint32_t sinceStop;  // ms since the spindle was switched off
        bool done;
    };
    // The stepper's wait needs both the run-down time to be over and the turning input to be off.
    // The sensor-only wait ends at 1000 ms because the input is off, and goes on at 5000 ms
    // because it is on.
    const Case cases[] = {
        {"stepper: stands, still running down", pv_spindle_transform, false, 1000, false},
        {"stepper: stands, just run down", pv_spindle_transform, false, kRunDownMs, true},
        {"stepper: still turning after its run-down time", pv_spindle_transform, true, kRunDownMs + 1000, false},
        {"stepper: a stop noted long ago", pv_spindle_transform, false, 0x90000000u, true},
        {"sensor only: stands, still running down", nextmove_style_transform, false, 1000, true},
        {"sensor only: turning", nextmove_style_transform, true, kRunDownMs + 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandHandler wait = stop_wait_of(c.transform, engine);
        ASSERT_NE(wait, nullptr);
        // The ready time is the stop time plus the run-down time: a stop 1000 ms ago leaves 3000
        // ms to wait, and one 4000 ms ago is ready exactly now, which already counts as done.
        ctx.spindleReadyTime = platform::tick_count() - c.sinceStop + kRunDownMs;
        ctx.inputs.Set(222, c.turning);
        QueueNode node{};
        node.block = block_new_callback(wait, nullptr);
        node.handler = wait;
        EXPECT_EQ(wait(&ctx, &node, HM_START), 1);
        // A wait with nothing to wait for clears the node's handler at its start; otherwise the
        // handler stays to be polled.
        EXPECT_EQ(node.handler == nullptr, c.done) << "done at its start";
        // Called through the saved pointer, because node.handler is null once the wait has ended
        // at its start. A poll must agree with what the start decided.
        EXPECT_EQ(wait(&ctx, &node, HM_POLL) != 0, c.done);
        block_free(node.block);
    }
}

}  // namespace
}  // namespace stepper::testing
