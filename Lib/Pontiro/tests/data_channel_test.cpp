/*
 * Exercises the bridge's data channel, which carries motion blocks out and the controller's status
 * back. pack() takes blocks from the ring into a pending packet and advances consumer; exchange()
 * sends that packet, or a 4-byte poll if nothing is pending, and fills status from the reply.
 * Pending blocks stay across exchanges until the controller acknowledges them, so most tests
 * alternate the two calls and watch the pending count. The ring, consumer and status live in the
 * fixture and are shared by its helpers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Lib/Pontiro/tests/link_fixture.h"
#include "platform/time/clock.h"

namespace pontiro::testing {
namespace {

using hwsim::Channel;

// The broker's block ring: 219 entries of 816 bytes, a block in the first 80.
struct Ring {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kRingEntries * kRingEntrySize, 0);
    uint8_t* block(int index) { return bytes.data() + static_cast<size_t>(index) * kRingEntrySize; }

    // Fills the block with a running pattern first and then sets chosen fields over it, so a byte
    // that moves or gets lost shows up in a comparison. dx is stored twice, at bytes 8 and 20, and
    // feed as the raw bytes of a float at 36.
    void put_move(int index, int32_t sequence, int32_t dx, float feed) {
        uint8_t* b = block(index);
        for (size_t i = 0; i < kBlockSize; ++i) b[i] = static_cast<uint8_t>(index + i);  // every byte distinct
        std::memset(b + 24, 0, 12);
        put32(b, static_cast<uint32_t>(sequence));
        b[4] = 1;
        put32(b + 8, static_cast<uint32_t>(dx));
        put32(b + 12, 0);
        put32(b + 16, 0);
        put32(b + 20, static_cast<uint32_t>(dx));
        std::memcpy(b + 36, &feed, 4);
        put32(b + 40, 0);
        put32(b + 44, 0);
        std::memset(b + 52, 0, 16);
        std::memset(b + 70, 0, 10);
        b[73] = 0x44;  // untouched by scrambling
    }
};

class DataChannelTest : public LinkTest {
protected:
    void SetUp() override {
        // Sequence numbers run from 100 to 318, one for each ring entry.
        for (int i = 0; i < kRingEntries; ++i) ring.put_move(i, 100 + i, 10, 1000.0f);
    }
    // Returns how many blocks were taken; producer is the index after the last block ready, so
    // pack(3) from consumer 0 takes 0, 1 and 2.
    int8_t pack(int32_t producer) { return bridge->pack(ring.bytes.data(), producer, &consumer); }
    // Needs at least one data packet to have been received, since it takes the last.
    std::vector<uint8_t> last_data_packet() { return received(Channel::Data).back().bytes; }

    Ring ring;
    int32_t consumer = 0;
    uint8_t status[kStatusSize] = {};
};

TEST_F(DataChannelTest, AnEmptyPacketPollsTheStatus) {
    start();
    bridge->connect();
    const uint8_t header[3] = {0x12, 0x34, 0x56};
    EXPECT_EQ(bridge->set_header(header), 1);
    model->set_inputs({1, 2, 3, 4, 5, 6, 7, 8});
    bridge->exchange(status);
    const auto packet = last_data_packet();
    // Header bytes go to places 0, 1 and 3; place 2 holds the block count, here 0.
    EXPECT_EQ(packet, (std::vector<uint8_t>{0x12, 0x34, 0, 0x56}));
    EXPECT_EQ(model->outputs(), (std::array<uint8_t, 3>{0x12, 0x34, 0x56}));
    // The eight inputs come back in status bytes 24 to 31.
    EXPECT_EQ(status[24], 1);
    EXPECT_EQ(status[31], 8);
    EXPECT_EQ(status[57] & 1, 1);
}

TEST_F(DataChannelTest, PendingBlocksGoInEveryPacketUntilAcknowledged) {
    start({.firmware = 20071230});  // unscrambled, so the wire shows the ring's bytes
    bridge->connect();
    ring.put_move(0, 1, 10, 1000.0f);
    EXPECT_EQ(pack(3), 3);
    EXPECT_EQ(consumer, 3);
    EXPECT_EQ(pack(3), 0);     // nothing more until the acknowledgement
    model->refuse_packets(1);  // the controller answers with its old toggle
    bridge->exchange(status);
    EXPECT_EQ(local(BRIDGE_SETTING_PENDING_BLOCKS), 3);
    auto packet = last_data_packet();
    // 4 header bytes and 18 places of 80 bytes: the packet has full length although only 3 blocks
    // are in it.
    ASSERT_EQ(packet.size(), 1444u);
    EXPECT_EQ(packet[2], 3);
    EXPECT_EQ(std::memcmp(packet.data() + 4, ring.block(0), 80), 0);
    EXPECT_EQ(std::memcmp(packet.data() + 4 + 160, ring.block(2), 80), 0);
    bridge->exchange(status);
    EXPECT_EQ(local(BRIDGE_SETTING_PENDING_BLOCKS), 0);
    // The resent packet must be byte for byte the refused one.
    EXPECT_EQ(last_data_packet(), packet);
    EXPECT_EQ(model->accepted_blocks().size(), 3u);
    bridge->exchange(status);
    // With everything acknowledged, the bridge is back to the bare poll.
    EXPECT_EQ(last_data_packet().size(), 4u);
}

TEST_F(DataChannelTest, PackingWrapsAroundTheRingAndHonoursBlocksPerPacket) {
    start();
    consumer = 217;
    // Takes entries 217, 218, 0 and 1, which leaves consumer at 2.
    EXPECT_EQ(pack(2), 4);
    EXPECT_EQ(consumer, 2);
    // Dropping the pending blocks by hand lets the next pack() take new ones without an exchange.
    bridge->write_register(0, BRIDGE_SETTING_PENDING_BLOCKS, 0);
    bridge->write_register(0, BRIDGE_SETTING_BLOCKS_PER_PACKET, 17);  // anything but 18 means 11
    // 98 blocks are waiting from index 2 on, but one packet takes 11.
    EXPECT_EQ(pack(100), 11);
    EXPECT_EQ(consumer, 13);
    bridge->connect();
    bridge->exchange(status);
    // 4 + 11 * 80 bytes.
    EXPECT_EQ(last_data_packet().size(), 884u);
    bridge->write_register(0, BRIDGE_SETTING_BLOCKS_PER_PACKET, 18);
    // No clearing is needed this time, as the exchange above had its blocks acknowledged.
    EXPECT_EQ(pack(100), 18);
    // A consumer index outside the ring packs nothing.
    bridge->write_register(0, BRIDGE_SETTING_PENDING_BLOCKS, 0);
    consumer = 219;
    EXPECT_EQ(pack(3), 0);
    EXPECT_EQ(consumer, 219);
}

TEST_F(DataChannelTest, ScrambledBlocksReachTheControllerIntactAndTheRingIsUntouched) {
    start();  // firmware that wants scrambled blocks
    bridge->connect();
    ASSERT_TRUE(bridge->scrambling());
    // Scrambling has to work on a copy, because the ring belongs to the caller.
    const std::vector<uint8_t> ringBefore = ring.bytes;
    consumer = 10;
    EXPECT_EQ(pack(13), 3);
    bridge->exchange(status);
    EXPECT_EQ(ring.bytes, ringBefore);
    const auto packet = last_data_packet();
    const auto accepted = model->accepted_blocks();
    ASSERT_EQ(accepted.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const uint8_t* sent = packet.data() + 4 + 80 * i;
        const uint8_t* original = ring.block(10 + i);
        for (size_t k : {0, 7, 20, 23, 40, 69, 73, 78, 79}) EXPECT_EQ(sent[k], original[k]) << "byte " << k;
        // Bytes 8 to 19 must differ on the wire, or the test would also pass with no scrambling at
        // all.
        EXPECT_NE(std::memcmp(sent + 8, original + 8, 12), 0);
        // Compares bytes 0 to 23, 36 to 69 and 73 to 79 of what the controller recovered; 24 to 35
        // and 70 to 72 are left out.
        EXPECT_EQ(std::memcmp(accepted[i].data(), original, 24), 0);
        EXPECT_EQ(std::memcmp(accepted[i].data() + 36, original + 36, 34), 0);
        EXPECT_EQ(std::memcmp(accepted[i].data() + 73, original + 73, 7), 0);
    }
    EXPECT_EQ(model->refused_blocks(), 0u);
}

// Four failures in a row leave the link up and the fifth takes it down. While it is down, further
// failures change neither the error count nor the sequence, but exchange() keeps trying, so one
// good reply brings the link back without a new connect().
TEST_F(DataChannelTest, TheFifthFailureInARowReportsTheLinkDown) {
    start();
    bridge->connect();
    peer->set_silent(true);
    const uint32_t errors = bridge->error_count();
    const uint32_t sequence = bridge->sequence();
    for (int i = 0; i < 4; ++i) bridge->exchange(status);
    EXPECT_EQ(connected, 1);
    bridge->exchange(status);
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(bridge->error_count(), errors + 5);
    EXPECT_EQ(bridge->sequence(), sequence + 5);
    bridge->exchange(status);  // not counted while down
    EXPECT_EQ(bridge->error_count(), errors + 5);
    EXPECT_EQ(bridge->sequence(), sequence + 5);
    peer->set_silent(false);
    bridge->exchange(status);
    EXPECT_EQ(connected, 1);
}

TEST_F(DataChannelTest, AShortOrForeignReplyKeepsTheWholeStatus) {
    start();
    bridge->connect();
    model->set_inputs({9, 9, 9, 9, 9, 9, 9, 9});
    bridge->exchange(status);
    ASSERT_EQ(status[24], 9);
    model->set_inputs({1, 1, 1, 1, 1, 1, 1, 1});
    // A cut status is no status: none of its bytes is taken, and the
    // exchange counts as failed.
    const uint32_t errors = bridge->error_count();
    // The cut reply still contains the new byte 24, so finding the old 9 there proves that nothing
    // was copied from it.
    peer->shorten_replies(Channel::Data, 1, 4 + 26);  // through status byte 25
    bridge->exchange(status);
    EXPECT_EQ(status[24], 9);
    EXPECT_EQ(status[26], 9);
    EXPECT_EQ(bridge->error_count(), errors + 1);
    bridge->exchange(status);
    EXPECT_EQ(status[24], 1);
    // A status forged from another address (an E-stop input, say) is not taken.
    peer->forge_replies(Channel::Data, 1);
    bridge->exchange(status);
    EXPECT_EQ(status[24], 1);
    EXPECT_NE(status[30], 0xEE);
}

// Connecting with blocks pending takes one packet more than usual: number 61 is asked before the
// firmware's 60, and the controller's answer decides whether the 5 blocks stay.
TEST_F(DataChannelTest, ConnectDropsTheUnacknowledgedPacketWhenTheControllerSaysSo) {
    start();
    bridge->connect();
    EXPECT_EQ(pack(5), 5);
    model->set_keep_blocks(true);
    bridge->connect();
    EXPECT_EQ(local(BRIDGE_SETTING_PENDING_BLOCKS), 5);
    model->set_keep_blocks(false);
    peer->clear_received();
    bridge->connect();
    EXPECT_EQ(local(BRIDGE_SETTING_PENDING_BLOCKS), 0);
    const auto packets = received(Channel::Command);
    ASSERT_EQ(packets.size(), 4u);
    EXPECT_EQ(get16(packets[2].bytes.data() + 4), 61);
    EXPECT_EQ(get16(packets[3].bytes.data() + 4), 60);
}

TEST_F(DataChannelTest, TheControllerExecutesStreamedBlocksOverTime) {
    platform::ManualClock clock(0, false);
    // Installed before start(), so the link runs on the manual clock from the beginning and time
    // moves only by advance().
    platform::ScopedClock scoped(clock);
    start();
    bridge->connect();
    ring.put_move(0, 1, 10000, 10.0f);  // 1 inch at 10 units/ms: one second
    ASSERT_EQ(pack(1), 1);
    bridge->exchange(status);
    EXPECT_EQ(local(BRIDGE_SETTING_PENDING_BLOCKS), 0);
    clock.advance(400);
    bridge->exchange(status);
    // 400 ms at 10 units per ms; the block was handed over at time 0.
    EXPECT_EQ(static_cast<int32_t>(get32(status)), 4000);
    // The sequence number given to put_move comes back at status byte 36.
    EXPECT_EQ(static_cast<int32_t>(get32(status + 36)), 1);
    float feed;
    std::memcpy(&feed, status + 20, 4);
    EXPECT_FLOAT_EQ(feed, 10.0f);
    clock.advance(1000);
    bridge->exchange(status);
    // 1400 ms have passed but the move ends after 1000, so the position stops at its target and
    // the feed drops to 0.
    EXPECT_EQ(static_cast<int32_t>(get32(status)), 10000);
    std::memcpy(&feed, status + 20, 4);
    EXPECT_EQ(feed, 0.0f);
}

}  // namespace
}  // namespace pontiro::testing
