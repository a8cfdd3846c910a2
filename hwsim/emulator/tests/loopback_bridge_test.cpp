/*
 * Drives the bridge through its public calls and checks what a caller sees: return values, the
 * connected flag and the blocks the model accepted. The fixture opens a new bridge for each test,
 * bound to its own flag. The tests then switch the controller between silent and answering to tell
 * local settings from controller registers and to reach the failure limit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hwsim/emulator/loopback_bridge.h"

namespace hwsim {
namespace {

using namespace pontiro;

class LoopbackBridgeTest : public ::testing::Test {
protected:
    // Opening binds the flag; a fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(bridge.open(&connected), 0); }

    // A ring with blocks 0..n-1 holding their number in the bytes that are
    // not the scrambler's own.
    std::vector<uint8_t> ring_with(int n) {
        // The vector starts zeroed, so bytes not set below are 0; block 2, for example, begins
        // with 0x42.
        std::vector<uint8_t> ring(kRingEntries * kRingEntrySize);
        for (int i = 0; i < n; ++i) {
            uint8_t* block = ring.data() + i * kRingEntrySize;
            block[0] = static_cast<uint8_t>(0x40 + i);  // the block number
            block[4] = 1;                               // a linear move of length 0
        }
        return ring;
    }

    LoopbackBridge bridge;
    uint8_t connected = 0;
};

TEST_F(LoopbackBridgeTest, LocalSettingsAnswerWithoutTheController) {
    int32_t value = 0;
    EXPECT_TRUE(bridge.read_register(0, 99, &value));
    EXPECT_EQ(value, 0x424E);
    EXPECT_TRUE(bridge.write_register(0, 0xFFF4, 17));
    // The value reads back as 3, the low byte of 0x103.
    EXPECT_TRUE(bridge.write_register(0, 0xFFFD, 0x103));
    EXPECT_TRUE(bridge.read_register(0, 0xFFFD, &value));
    EXPECT_EQ(value, 3);
    bridge.go_silent(true);
    EXPECT_TRUE(bridge.read_register(0, 0xFFFA, &value)) << "settings answer a silent controller";
    EXPECT_EQ(value, 20);
    // This register lies with the controller, so the read fails and clears the flag, unlike the
    // setting read just before.
    EXPECT_FALSE(bridge.read_register(8, 32, &value));
    EXPECT_EQ(connected, 0);
    bridge.go_silent(false);
    // Ending the silence does not raise the flag by itself; it takes a successful connect() or
    // exchange().
    bridge.connect();
    EXPECT_EQ(connected, 1);
    // This setting is the number of tries; at 0 a controller register fails although the
    // controller answers.
    EXPECT_TRUE(bridge.write_register(0, 0xFFFA, 0));
    EXPECT_FALSE(bridge.write_register(8, 40, 1)) << "no tries left";
    EXPECT_EQ(connected, 0);
}

TEST_F(LoopbackBridgeTest, BlocksAreAcknowledgedOnce) {
    bridge.connect();
    const std::vector<uint8_t> ring = ring_with(3);
    int32_t readIndex = 0;
    // Three blocks are now pending, which is why the second pack() returns 0 and leaves the index
    // at 3.
    EXPECT_EQ(bridge.pack(ring.data(), 3, &readIndex), 3);
    EXPECT_EQ(readIndex, 3);
    EXPECT_EQ(bridge.pack(ring.data(), 3, &readIndex), 0) << "previous packet still unacknowledged";
    uint8_t status[kStatusSize] = {};
    bridge.exchange(status);
    const auto accepted = bridge.model().accepted_blocks();
    ASSERT_EQ(accepted.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(accepted[i][0], 0x40 + i) << "descrambled by the controller";
    int32_t pending = -1;
    bridge.read_register(0, 0xFFF5, &pending);
    EXPECT_EQ(pending, 0);
    // The pending count must be 0 by now, or pack() would return 0 before looking at the index.
    int32_t badIndex = 300;
    EXPECT_EQ(bridge.pack(ring.data(), 3, &badIndex), 0) << "an index outside the ring packs nothing";
}

TEST_F(LoopbackBridgeTest, FiveFailedExchangesFlagTheLinkDown) {
    bridge.connect();
    bridge.go_silent(true);
    // Four failures stay one short of the limit; the fifth, below, clears the flag.
    for (int i = 0; i < 4; ++i) bridge.exchange(nullptr);
    EXPECT_EQ(connected, 1);
    bridge.exchange(nullptr);
    EXPECT_EQ(connected, 0);
    bridge.go_silent(false);
    // One good exchange raises the flag again without connect() and restarts the failure count.
    bridge.exchange(nullptr);
    EXPECT_EQ(connected, 1);
}

TEST_F(LoopbackBridgeTest, TrafficIsRecordedInOrder) {
    bridge.record(true);
    int32_t value = 0;
    // Bank 3 bypasses the local settings, so the value is stored in the model and read back from
    // it.
    bridge.write_register(3, 24, 9000);
    bridge.read_register(3, 24, &value);
    const auto traffic = bridge.traffic();
    ASSERT_EQ(traffic.size(), 2u);
    EXPECT_EQ(traffic[0].kind, 'W');
    EXPECT_EQ(traffic[1].kind, 'R');
    EXPECT_EQ(traffic[1].value, 9000);
}

}  // namespace
}  // namespace hwsim
