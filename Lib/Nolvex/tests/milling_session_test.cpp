// The milling build's session on the simulation bridge: its power-on modal
// codes, no tool offset vector, and the H number reported without the
// lathe's tool clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "Lib/Nolvex/lifecycle.h"
#include "Lib/Nolvex/stream/host_poll.h"
#include "Lib/Nolvex/tests/loopback_controls.h"
#include "Lib/Nolvex/tests/manual_clock_broker.h"
#include "platform/time/clock.h"

namespace nolvex {
namespace {

using Note = std::tuple<int, int, int, int>;
std::vector<Note> notes;
void remember(int32_t c, int32_t i, int32_t s, int32_t x) { notes.emplace_back(c, i, s, x); }

class MillingSessionTest : public ::testing::Test {
protected:
    platform::ManualClock clock{1000, true};
    platform::ScopedClock scoped{clock};
    testing::LoopbackControls loopback;

    void SetUp() override {
        clock.drive_from_this_thread();
        loopback.use_clock(&clock);
        ASSERT_EQ(Initialize("Pontiro_Emluator.dll"), 0);
        ASSERT_EQ(Reset(0, 1), 0);
        ASSERT_EQ(Open(remember), 0);
        ASSERT_EQ(Loaded(), 0);
        image().plcEnabled = 0;
        HostPoll(broker());
        notes.clear();
    }
    void TearDown() override {
        testing::close_on_manual_clock(clock, loopback);
        notes.clear();
    }
    NCSharedMemory& image() { return *broker().image; }
    NCChannelRecord& channel() { return image().channels[0]; }
    int count(int c, int i) { return static_cast<int>(std::count(notes.begin(), notes.end(), Note{c, i, 0, 0})); }
};

TEST_F(MillingSessionTest, OpensWithTheMillingModalCodesAndNoToolOffsetVector) {
    const uint8_t* codes = channel().modalCodes;
    EXPECT_EQ(codes[1], 17);
    EXPECT_EQ(codes[17], 50);
    EXPECT_EQ(codes[18], 69);
    EXPECT_EQ(codes[19], 120);
    for (double offset : channel().activeToolOffset)
        EXPECT_EQ(offset, 0.0);
}

TEST_F(MillingSessionTest, OffsetNumberFallingToZeroIsOneNoticeAndKeepsTheTool) {
    channel().currentTool = 3;
    channel().blockOffsetNumber = 1;
    HostPoll(broker());
    notes.clear();
    channel().blockOffsetNumber = 0;
    HostPoll(broker());
    EXPECT_EQ(count(1, 19), 1);
    EXPECT_EQ(count(1, 18), 0) << "the milling build clears no tool";
    EXPECT_EQ(channel().currentTool, 3);
}

}  // namespace
}  // namespace nolvex
