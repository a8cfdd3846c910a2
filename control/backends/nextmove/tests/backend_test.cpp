// The NextMove back-end's own decisions: the StopCode of several faults, the
// minimum execution time, message identifiers, blending and its settings.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include "control/backends/nextmove/backend/nm_atc4_station.h"
#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/backends/nextmove/tests/device_fixture.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/exec/command_transforms.h"
#include "platform/testing/eventually.h"

namespace nextmove::testing {
namespace {

TEST(NmFaults, FirstBitInTheOperatorsOrderDecides) {
    struct Case {
        uint32_t faults;
        int stopCode;
    };
    const Case cases[] = {
        {NM_FAULT_ESTOP | NM_FAULT_LIMIT, STOP_ESTOP},  // the E-stop trips the limit: 3, not 7
        {NM_FAULT_LIMIT | NM_FAULT_LIMIT_HIGH, STOP_NEG_LIMIT},
        {NM_FAULT_SHUTDOWN | NM_FAULT_ESTOP, STOP_SHUTDOWN_STARTED},
        {NM_FAULT_DOOR | (NM_FAULT_FOLLOWING << 1), STOP_SHIELD_OPEN},
        {(NM_FAULT_FOLLOWING << 2) | NM_FAULT_ENCODER, STOP_BACKEND_FAULT},
        {NM_FAULT_SPINDLE | NM_FAULT_SPINDLE_HOT, 54},
        {NM_FAULT_AMP_ENABLE | NM_FAULT_AXIS_OTHER, STOP_AMP_FAILURE},
        {NM_FAULT_AXIS_OTHER, 51},
        {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(nm_stop_code_for_faults(c.faults), c.stopCode) << std::hex << c.faults;
}

TEST(NmMotion, NoLineRunsFasterThanTheMinimumTime) {
    const double minutes = 4.0 / 60000.0;
    EXPECT_NEAR(nm_limit_feed(0.001, 1000.0, true, minutes), 10.0, 1e-9);   // feed moves: 1.5 times the time
    EXPECT_NEAR(nm_limit_feed(0.001, 1000.0, false, minutes), 15.0, 1e-9);  // rapids
    EXPECT_DOUBLE_EQ(nm_limit_feed(2.0, 20.0, true, minutes), 20.0);        // long enough: the feed stays
}

TEST(NmMotion, IdentifierThirtyTwoThousandRestartsWithTheResetMark) {
    NMBackendRecord record;
    record.messageCounter = 31999;
    QueueNode a, b, c;
    EXPECT_EQ(nm_next_message_id(record, &a), 31999);
    EXPECT_EQ(nm_next_message_id(record, &b), 1);  // the 32000th
    EXPECT_EQ(nm_next_message_id(record, &c), 2);
    EXPECT_EQ(a.flags & kNodeNumberReset, 0u);
    EXPECT_NE(b.flags & kNodeNumberReset, 0u);
    EXPECT_EQ(c.flags & kNodeNumberReset, 0u);
}

class Contour : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_.axisCount = 3;
        ctx_.minDist = 0.00025;
        nm_settings().contourThreshold = 20.0 * 0.0174532925199433;
    }
    void TearDown() override {
        for (CommandBlock* b : blocks_) block_free(b);
    }
    // Blend bit of a feed move from `from` to `to` after the moves before.
    bool blends(Point4 from, Point4 to) {
        AxisPoint end{};
        end.v = to;
        end.mask = 0x7;
        CommandBlock* block = block_new_feed_move(end, 10.0, from);
        EXPECT_NE(block, nullptr);
        blocks_.push_back(block);
        NMMotionMessage m;
        m.Begin(NMM_FEED, 1);
        nm_contour_test(&ctx_, record_, block, m);
        return (m.flags & NMM_FLAG_BLEND) != 0;
    }
    ControlContext ctx_;
    NMBackendRecord record_;
    std::vector<CommandBlock*> blocks_;
};

TEST_F(Contour, CollinearBlendsCornersAndReversalsDoNot) {
    EXPECT_FALSE(blends({0, 0, 0, 0}, {1, 0, 0, 0}));      // nothing before
    EXPECT_TRUE(blends({1, 0, 0, 0}, {2, 0, 0, 0}));       // straight on
    EXPECT_TRUE(blends({2, 0, 0, 0}, {3, 0.2, 0, 0}));     // about 11 degrees
    EXPECT_FALSE(blends({3, 0.2, 0, 0}, {3, 1.2, 0, 0}));  // a corner
    EXPECT_FALSE(blends({3, 1.2, 0, 0}, {3, 0.5, 0, 0}));  // turning back
    EXPECT_TRUE(blends({3, 0.5, 0, 0}, {3, 0.1, 0, 0}));
}

TEST_F(Contour, NoSharedAxisOrARapidBreaksTheChain) {
    EXPECT_FALSE(blends({0, 0, 0, 0}, {1, 1, 0, 0}));
    EXPECT_FALSE(blends({1, 1, 0, 0}, {1, 1, -1, 0}));  // Z after X and Y: no axis in common
    EXPECT_TRUE(blends({1, 1, -1, 0}, {1, 1, -2, 0}));
    ctx_.runFlags = 0x20;  // contouring off
    EXPECT_FALSE(blends({1, 1, -2, 0}, {1, 1, -3, 0}));
    EXPECT_EQ(record_.previousKnown, 0);
}

TEST(NmChanger, AnyOtherNameIsTheFourStationRackOnTheCard) {
    for (const char* name : {"", "4Station", "4stationnm", "Carousel"}) {
        const std::unique_ptr<CATC> changer = nm_make_changer(name);
        EXPECT_NE(dynamic_cast<CAtc4StationNM*>(changer.get()), nullptr) << '"' << name << '"';
    }
    // Named kinds of other hardware are never taken for the rack.
    for (const char* name : {"TableMount", "20StationTurret", "12stationturret", "XTSim"}) {
        EXPECT_EQ(dynamic_cast<CAtc4StationNM*>(nm_make_changer(name).get()), nullptr) << name;
    }
}

// A configured device as the context's back-end.
class CardInContext : public DeviceTest {
protected:
    CNM& device_in_context() {
        card_loaded_before();
        settings("[Settings]\nNumAxes=3\n[NMConfig]\nSPU=2000 2000 2000\n");
        EXPECT_TRUE(open_and_configure());
        auto record = std::make_unique<NMBackendRecord>();
        record->owned = std::move(device_);
        CNM& device = *record->owned;
        ctx_.backend = std::move(record);
        return device;
    }
    void TearDown() override {
        ctx_.backend.reset();
        DeviceTest::TearDown();
    }
};

// The rack reads and drives the card through the context's device.
TEST_F(CardInContext, RackStationsDrawbarAndColletFollowTheCard) {
    struct Rack : CAtc4StationNM {
        int Bind(ControlContext* ctx) {
            ctx_ = ctx;
            return Initialize();
        }
    };
    CNM& d = device_in_context();
    Rack rack;
    ASSERT_EQ(rack.Bind(&ctx_), 1);
    EXPECT_EQ(rack.SetStationUp(1, 1), 1);
    EXPECT_TRUE(d.IsOutputOn(97));
    EXPECT_EQ(rack.IsStationUp(1), 1);
    EXPECT_EQ(rack.IsStationUp(0), 0);
    EXPECT_EQ(rack.SetStationUp(4, 1), 0);  // there are four stations
    rack.SetDrawbar(1);
    EXPECT_TRUE(d.IsOutputOn(100));
    EXPECT_EQ(rack.GetColletState(), COLLET_OPEN_OR_UNKNOWN);
    rack.SetDrawbar(0);
    EXPECT_EQ(rack.GetColletState(), COLLET_EMPTY);
    d.SetStatusBit(111, true);
    EXPECT_EQ(rack.GetColletState(), COLLET_HOLDING);
    d.SetStatusBit(4, true);
    EXPECT_EQ(rack.IsAirPressureOk(), 1);
    EXPECT_EQ(rack.IsSpindleTurning(), 0);
}

// A skip move whose input reaches its level stops the card and finishes its
// own node with the completion the stop produced, leaving none behind for the
// next node.
TEST_F(CardInContext, SkipMoveMeetingItsInputFinishesWithItsOwnCompletion) {
    CNM& d = device_in_context();
    ctx_.ops = &nm_operations();
    AxisPoint end{};
    end.v = {5, 0, 0, 0};
    end.mask = 0x7;
    CommandBlock* skip =
        transform_skip_move(nullptr, block_new_skip_move(end, Point4{0, 0, 0, 0}, 1.0, 40, 1, false, 0));
    ASSERT_NE(skip, nullptr);
    ASSERT_NE(skip->skip.feedMove, nullptr);
    QueueNode node;
    node.block = skip;
    NMMotionMessage m;
    m.Begin(NMM_FEED, 1);
    m.rate = 1.0f;
    m.field[0].f = 5.0f;
    ASSERT_TRUE(d.QueueMotion(m));
    d.PollCycle();
    EXPECT_EQ(nm_handle_skip_move(&ctx_, &node, HM_POLL), 0);  // input off: still moving
    ctx_.inputs.Set(40, true);
    EXPECT_EQ(nm_handle_skip_move(&ctx_, &node, HM_POLL), 1);
    EXPECT_EQ(d.QueueCount(), 0);
    EXPECT_EQ(d.CompletedCount(), 0);  // nothing left over for the next node
    EXPECT_EQ(ctx_.stopCode, STOP_NONE);
    block_free(skip);
}

// True while the thread waits in the kernel (for a lock here), as the
// kernel reports the thread's state.
bool thread_waits(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto name_end = text.rfind(')');
    return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] == 'S';
}

// A poll cycle that holds the queue from before the run begins until after
// it retired an entry of before the run (the spindle speed the start-up
// queued) counts no completion for the run: the run's first node waits for
// its own entry instead of finishing on that one.
TEST_F(CardInContext, RunBeginningDuringAPollCycleKeepsNoCompletionFromBefore) {
    CNM& d = device_in_context();
    ASSERT_TRUE(d.QueueSpindleSpeed(1000));
    std::atomic<pid_t> runThread{0};
    int begun = -1;
    {
        std::jthread run;  // joined after the lock below is left
        // The test thread plays the poll thread: it holds the queue's lock
        // before the run begins, as a cycle under way does.
        std::unique_lock cycle(d.QueueLock());
        run = std::jthread([&] {
            runThread = static_cast<pid_t>(::syscall(SYS_gettid));
            begun = nm_ctl_begin_run(&ctx_);
        });
        // The run has done what it does without the lock and waits for it.
        ASSERT_TRUE(platform::testing::eventually([&] { return runThread != 0 && thread_waits(runThread); }));
        d.PollCycle();  // the same cycle goes on and retires the speed entry
        EXPECT_EQ(d.QueueCount(), 0);
    }
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(d.CompletedCount(), 0);
    ASSERT_TRUE(d.QueueLineMark(0));
    EXPECT_EQ(nm_poll_step(&ctx_), 0);  // the mark has not passed yet
    d.PollCycle();
    EXPECT_EQ(nm_poll_step(&ctx_), 1);
    nm_ctl_end_run(&ctx_);
}

using Settings = DeviceTest;

TEST_F(Settings, RetractDistanceAndFeedAreBounded) {
    struct Case {
        const char* text;
        double maxFeed;
        double dist;
        double feed;
    };
    const Case cases[] = {
        {"OverloadRetractDist=20\nOverloadRetractFeed=1\n", 50, 12, 5},
        {"OverloadRetractDist=0\nOverloadRetractFeed=80\n", 50, 0.001, 50},
        {"", 60, 0.5, 50},
    };
    for (const Case& c : cases) {
        settings(std::string("[Settings]\n") + c.text);
        nm_read_settings(c.maxFeed);
        EXPECT_DOUBLE_EQ(nm_settings().retractDist, c.dist) << c.text;
        EXPECT_DOUBLE_EQ(nm_settings().retractFeed, c.feed) << c.text;
    }
}

}  // namespace
}  // namespace nextmove::testing
