// The device's move queue against a simulated card: what reaches the card
// per message kind, the full queue, single block, feed hold and dwells.
#include <chrono>
#include <thread>

#include "control/backends/nextmove/tests/device_fixture.h"
#include "platform/testing/eventually.h"
#include "platform/time/clock.h"

namespace nextmove::testing {
namespace {

class Queue : public DeviceTest {
protected:
    CNM& configured(const std::string& extra = "") {
        card_loaded_before();
        settings("[Settings]\nNumAxes=3\n" + extra + "[NMConfig]\nSPU=2000 -2000 2000\nMoveBufferSize=16\n");
        EXPECT_TRUE(open_and_configure());
        return *device_;
    }
    // Cycles until the queue is empty (real time: the card moves meanwhile).
    void run_out(CNM& d) {
        EXPECT_TRUE(platform::testing::eventually([&] {
            d.PollCycle();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            return d.QueueCount() == 0;
        }));
        ASSERT_EQ(d.QueueCount(), 0);
    }
    static NMMotionMessage feed_to(int id, float x, float y, float z) {
        NMMotionMessage m;
        m.Begin(NMM_FEED, id);
        m.rate = 1200.0f;
        m.field[0].f = x, m.field[1].f = y, m.field[2].f = z;
        return m;
    }
};

TEST_F(Queue, MovesAndArcsReachTheCardWithInvertedAxesTurned) {
    CNM& d = configured();
    ASSERT_TRUE(d.QueueMotion(feed_to(1, 1, 1, 0)));
    // A quarter circle from (1, 1) about (0, 1), counter-clockwise, ends at
    // (0, 2) only when the sweep turns with the inverted Y axis.
    NMMotionMessage arc;
    arc.Begin(NMM_ARC, 2);
    arc.rate = 1200.0f;
    arc.field[0].b[0] = 0, arc.field[0].b[1] = 1;
    arc.field[1].f = 0.0f, arc.field[2].f = 1.0f, arc.field[3].f = 90.0f;
    ASSERT_TRUE(d.QueueMotion(arc));
    run_out(d);
    double position[4] = {};
    d.ReadPositions(position);
    EXPECT_NEAR(position[0], 0.0, 1e-3);
    EXPECT_NEAR(position[1], 2.0, 1e-3);
    EXPECT_NEAR(position[2], 0.0, 1e-3);
    double card = 0.0;
    ASSERT_EQ(d.Wrapper().GetPosition(1, &card), 0);
    EXPECT_NEAR(card, -2.0, 1e-3);     // the card's own sign
    EXPECT_EQ(d.CompletedCount(), 2);  // one completion per retired entry
    EXPECT_TRUE(d.ConsumeCompletion());
    EXPECT_TRUE(d.ConsumeCompletion());
    EXPECT_FALSE(d.ConsumeCompletion());
}

TEST_F(Queue, HomingModeFollowsDirectionInversionAndOptions) {
    struct Case {
        const char* options;
        int axis;
        int negative;
        int mode;
    };
    const Case cases[] = {
        {"Options=64\n", 0, 1, 0},                             // toward the switch, home-input mode off
        {"Options=64\n", 0, 0, 2}, {"Options=64\n", 1, 1, 2},  // Y is inverted: the direction turns
        {"Options=0\n", 0, 1, 4},                              // no home switch mapped: + 3, + 1
        {"Options=0\n", 1, 1, 6},
    };
    for (const Case& c : cases) {
        device_.reset();
        CNM& d = configured(c.options);
        NMMotionMessage home;
        home.Begin(NMM_HOMING, 1);
        home.field[0].b[0] = static_cast<uint8_t>(c.axis);
        home.field[1].i = c.negative;
        home.field[3].f = 25.0f, home.field[4].f = 20.0f;
        ASSERT_TRUE(d.QueueMotion(home));
        d.PollCycle();
        EXPECT_EQ(card_.card().setting(184, c.axis), static_cast<uint32_t>(c.mode))
            << c.options << " axis " << c.axis << " negative " << c.negative;
        d.Stop(true);
    }
}

TEST_F(Queue, FullQueueRefusesUntilAnEntryRetires) {
    CNM& d = configured();
    for (int i = 0; i < 511; ++i) ASSERT_TRUE(d.QueueLineMark(i)) << i;
    EXPECT_FALSE(d.QueueLineMark(511));  // one slot always stays free
    d.PollCycle();                       // the marks pass and retire
    EXPECT_TRUE(d.QueueLineMark(511));
    EXPECT_EQ(d.CompletedCount(), 511);
}

TEST_F(Queue, SingleBlockPausesAtTheNextLineMark) {
    CNM& d = configured();
    d.SetModeFlags(NM_MODE_RUN | NM_MODE_SINGLE_BLOCK);
    ASSERT_TRUE(d.QueueLineMark(5));
    ASSERT_TRUE(d.QueueLineMark(6));
    d.PollCycle();  // mark 5 done: the pause is asked for, its completion held back
    EXPECT_EQ(d.PauseStatus(), 0);
    EXPECT_EQ(d.CompletedCount(), 0);
    d.PollCycle();  // nothing in the card: paused at the boundary
    EXPECT_EQ(d.PauseStatus(), 3);
    EXPECT_EQ(d.CompletedCount(), 1);  // the held completion lets mark 5's node finish
    EXPECT_EQ(d.QueueCount(), 1);      // mark 6 waits for the resume
    EXPECT_TRUE(d.IsHeld());
}

TEST_F(Queue, FeedHoldAndResumeSwitchTheHeldStatusBit) {
    CNM& d = configured();
    d.SetModeFlags(NM_MODE_RUN);
    d.RequestHold(true);
    d.PollCycle();
    EXPECT_EQ(d.PauseStatus(), 2);
    EXPECT_TRUE(d.InFeedHold());
    EXPECT_TRUE(d.IsStatusBitSet(221));
    d.RequestResume();
    d.PollCycle();
    EXPECT_EQ(d.PauseStatus(), 0);
    EXPECT_FALSE(d.InFeedHold());
    EXPECT_FALSE(d.IsStatusBitSet(221));
}

TEST_F(Queue, DwellEndsAcrossCyclesAndLeavesThePollRunning) {
    CNM& d = configured();  // configured in real time: its waits need a running clock
    static platform::ManualClock clock(platform::now_ms(), false);  // outlives the card thread's reads
    platform::ScopedClock scoped(clock);
    ASSERT_TRUE(d.QueueDwell(100));
    ASSERT_TRUE(d.QueueLineMark(1));
    const uint64_t cycles = d.PollCycles();
    d.PollCycle();
    EXPECT_EQ(d.QueueCount(), 2);
    clock.advance(99);
    d.PollCycle();
    EXPECT_EQ(d.QueueCount(), 2);
    clock.advance(1);
    d.PollCycle();
    EXPECT_EQ(d.QueueCount(), 0);
    EXPECT_EQ(d.PollCycles(), cycles + 3);
}

TEST_F(Queue, CompletionFollowsTheCardsMoveIdentifierAndAnEmptyCardCompletesAll) {
    CNM& d = configured();
    static platform::ManualClock clock(platform::now_ms(), false);  // outlives the card thread's reads
    platform::ScopedClock scoped(clock);
    d.SetModeFlags(NM_MODE_RUN);
    for (int id = 1; id <= 3; ++id) {
        NMMotionMessage m = feed_to(id, static_cast<float>(id), 0, 0);
        m.rate = 60.0f;  // one unit a second
        ASSERT_TRUE(d.QueueMotion(m));
    }
    d.PollCycle();  // all three go to the card
    d.PollCycle();  // and are started
    EXPECT_EQ(d.CompletedCount(), 0);
    clock.advance(1500);
    d.PollCycle();  // the card works on move 2: move 1 is done
    EXPECT_EQ(d.CompletedCount(), 1);
    EXPECT_FALSE(logged("MoveID == 0 with moves buffered"));
    clock.advance(5000);
    d.PollCycle();  // the card reports no move and its lead axis idle
    EXPECT_EQ(d.CompletedCount(), 3);
    EXPECT_TRUE(logged("MoveID == 0 with moves buffered -- assumed all complete"));
    EXPECT_EQ(d.QueueCount(), 0);
}

TEST_F(Queue, StopsGiveUpOnAnAxisThatKeepsMovingAfterFiveSeconds) {
    CNM& d = configured();
    static platform::ManualClock clock(platform::now_ms(), true);  // each wait's sleep moves time on
    platform::ScopedClock scoped(clock);
    clock.set_auto_advance(true);
    ctx_.axes[1].letter = 'Y';
    NMMotionMessage arc;  // two turns in the Y-Z plane: the override of X does not slow it
    arc.Begin(NMM_ARC, 1);
    arc.rate = 60.0f;
    arc.field[0].b[0] = 1, arc.field[0].b[1] = 2;
    arc.field[1].f = 1.0f, arc.field[2].f = 0.0f, arc.field[3].f = 720.0f;
    ASSERT_TRUE(d.QueueMotion(arc));
    d.PollCycle();
    d.PollCycle();
    platform::sleep_ms(100);  // under way
    d.PollCycle();
    ASSERT_NE(card_.card().control("dump").find("move buffer 1"), std::string::npos) << card_.card().control("dump");
    d.SetAxesInMotion(0x2);
    const uint64_t started = platform::now_ms();
    d.StopMotion();
    EXPECT_GE(platform::now_ms() - started, 5000u);
    EXPECT_LT(platform::now_ms() - started, 6000u);
    EXPECT_TRUE(logged("Y Axis velocity failed to reach ZERO!"));
    EXPECT_EQ(d.QueueCount(), 0);
    EXPECT_NE(card_.card().control("dump").find("move buffer 0"), std::string::npos);  // cancelled on the card
    clock.set_auto_advance(false);
}

// A run's queue in the states the input handler tells apart: held (paused
// at a boundary, or queues swapped to run commands meanwhile) or not.
class HeldQueue : public Queue {
protected:
    static constexpr int kCycleStopInput = 20, kSpindleInput = 21;

    CNM& in_a_run() {
        device_.reset();
        control("input " + std::to_string(kCycleStopInput) + " 0");  // as a case before left them
        control("input " + std::to_string(kSpindleInput) + " 0");
        CNM& d = configured();
        NMConfig c;
        d.GetConfig(c);
        c.inMap[33] = kCycleStopInput + 1;
        c.inMap[113] = kSpindleInput + 1;
        d.SetConfig(c);
        d.SetModeFlags(NM_MODE_RUN);
        return d;
    }
    // A feed move that stays in the card for the rest of a test: a pause
    // asked for behind it waits at status 1 (pausing) until it ends.
    void start_a_long_move(CNM& d) {
        NMMotionMessage m = feed_to(1, 10, 0, 0);
        m.rate = 6.0f;  // 100 seconds
        EXPECT_TRUE(d.QueueMotion(m));
        d.PollCycle();
        d.PollCycle();
    }
    void input(CNM& d, int bit, bool on) {
        control("input " + std::to_string(bit) + (on ? " 1" : " 0"));
        d.PollCycle();
    }

    enum class Held { Running, Pausing, AtBoundary, Swapped };
    static const char* name(Held held) {
        switch (held) {
        case Held::Running: return "running";
        case Held::Pausing: return "pausing";
        case Held::AtBoundary: return "paused at a boundary";
        case Held::Swapped: return "queues swapped";
        }
        return "";
    }
    // The queue in the state asked for, with the long move in the card
    // except at a boundary (nothing may be in the card there).
    CNM& queue_in(Held held) {
        CNM& d = in_a_run();
        if (held != Held::AtBoundary) start_a_long_move(d);
        switch (held) {
        case Held::Running: break;
        case Held::Pausing:
        case Held::AtBoundary:
            d.RequestHold(false);
            d.PollCycle();
            d.PollCycle();
            EXPECT_EQ(d.PauseStatus(), held == Held::Pausing ? 1 : 3);
            break;
        case Held::Swapped: d.FlushQueue(); break;
        }
        EXPECT_FALSE(d.InFeedHold()) << name(held);
        return d;
    }
};

// Cycle Stop holds the feed at once unless the queue is already held: a
// pause still under way waits for the end of the move in the card, and the
// operator pressed the button to stop now.
TEST_F(HeldQueue, CycleStopHoldsTheFeedUnlessTheQueueIsHeld) {
    const struct {
        Held held;
        bool feedHold;
    } cases[] = {{Held::Running, true}, {Held::Pausing, true}, {Held::AtBoundary, false}, {Held::Swapped, false}};
    for (const auto& c : cases) {
        CNM& d = queue_in(c.held);
        input(d, kCycleStopInput, true);
        d.PollCycle();
        // Nothing asked for while the queues were swapped may act once
        // they are back.
        if (d.QueuesSwapped()) d.RestoreQueues();
        d.PollCycle();
        EXPECT_EQ(d.InFeedHold(), c.feedHold) << name(c.held);
        EXPECT_EQ(d.PauseStatus() == 2, c.feedHold) << name(c.held) << ": status " << d.PauseStatus();
        d.Stop(true);
    }
}

// An unlock asked for while the spindle turned is done once it stops,
// unless a run is still moving (not held): the door stays locked then.
TEST_F(HeldQueue, DoorUnlockAfterTheSpindleStopsWaitsWhileTheQueueIsNotHeld) {
    const struct {
        Held held;
        bool locked;
    } cases[] = {{Held::Running, true}, {Held::Pausing, true}, {Held::AtBoundary, false}, {Held::Swapped, false}};
    for (const auto& c : cases) {
        CNM& d = queue_in(c.held);
        d.SetOutput(102, true);
        input(d, kSpindleInput, true);
        ASSERT_TRUE(d.IsStatusBitSet(222)) << name(c.held);
        d.UnlockDoor();
        EXPECT_TRUE(d.IsOutputOn(102)) << name(c.held) << ": the spindle still turns";
        input(d, kSpindleInput, false);
        ASSERT_FALSE(d.IsStatusBitSet(222)) << name(c.held);
        EXPECT_EQ(d.IsOutputOn(102), c.locked) << name(c.held);
        d.Stop(true);
    }
}

// An arc that leaves axis 0 out is started on its own first axis, which
// blends into the move after the arc as axis 0 does, whatever the arc's
// own blend flag says.
TEST_F(Queue, ArcOnItsOwnAxisBlendsAsTheMoveAfterItAsks) {
    for (const bool nextBlends : {true, false}) {
        device_.reset();
        CNM& d = configured();
        d.SetModeFlags(NM_MODE_RUN);
        NMMotionMessage arc;
        arc.Begin(NMM_ARC, 1);
        arc.rate = 600.0f;
        if (!nextBlends) arc.flags |= NMM_FLAG_BLEND;
        arc.field[0].b[0] = 1, arc.field[0].b[1] = 2;
        arc.field[1].f = 0.0f, arc.field[2].f = 1.0f, arc.field[3].f = 90.0f;
        NMMotionMessage next = feed_to(2, 0, 1, 0);
        if (nextBlends) next.flags |= NMM_FLAG_BLEND;
        ASSERT_TRUE(d.QueueMotion(arc));
        ASSERT_TRUE(d.QueueMotion(next));
        d.PollCycle();
        EXPECT_EQ(card_.card().setting(81, d.CardAxis(0)), nextBlends ? 1u : 0u) << "next blends " << nextBlends;
        EXPECT_EQ(card_.card().setting(81, d.CardAxis(1)), nextBlends ? 1u : 0u) << "next blends " << nextBlends;
        d.Stop(true);
    }
}

}  // namespace
}  // namespace nextmove::testing
