// The data channel: blocks from the broker's ring into the data packet, one
// exchange per cycle, and the controller's status back.
#include <cstring>

#include "Lib/Pontiro/block_packing.h"
#include "Lib/Pontiro/bridge.h"

namespace pontiro {

namespace {

constexpr int kFailuresUntilDisconnected = 5;

}  // namespace

// The three bytes go to offsets 0, 1 and 3; offset 2 is left for exchange(), which puts the block
// count there.
uint8_t Bridge::set_header(const uint8_t* header) {
    dataPacket_[0] = header[0];
    dataPacket_[1] = header[1];
    dataPacket_[3] = header[2];
    return 1;
}

int8_t Bridge::pack(const uint8_t* ring, int32_t producer, int32_t* consumerIndex) {
    // Blocks still waiting for their acknowledgement stay in the packet, and the ring is not
    // touched, so the next exchange sends them again.
    if (link_.pending.load() != 0) return 0;
    const int8_t count = pack_ring_blocks(dataPacket_ + kDataHeaderSize, ring, producer, consumerIndex,
                                          link_.blocksPerPacket.load(), scrambling_.load(), random_, keyChain_);
    link_.pending.store(count);
    if (count > 0) expectedToggle_ = toggle_to_expect();
    return count;
}

void Bridge::exchange(uint8_t* status) {
    // A nonzero chunk number means a firmware download is using the data socket: nothing is sent
    // and `status` keeps its old contents.
    if (chunkNumber_.load() != 0) return;
    const int8_t pending = link_.pending.load();
    dataPacket_[2] = static_cast<uint8_t>(pending);
    // The length follows the configured blocks per packet, not the pending count, so a partly
    // filled packet is sent at full size.
    const size_t length = pending <= 0 ? kDataHeaderSize : kDataHeaderSize + link_.blocksPerPacket.load() * kBlockSize;
    if (dataSocket_.send_to(dataPacket_, length, data_peer()) != 0 || wait_data_reply() <= 0) {
        fail_exchange();
        return;
    }
    take_reply(status);
}

// Failures while the link is already reported down are not counted.
void Bridge::fail_exchange() {
    if (connected() == 0) return;
    // The fifth failure in a row reports the link down; one reply in between starts the count
    // again.
    if (++consecutiveFailures_ >= kFailuresUntilDisconnected) set_connected(0);
    link_.errors.fetch_add(1);
    link_.sequence.fetch_add(1);
}

void Bridge::take_reply(uint8_t* status) {
    consecutiveFailures_ = 0;
    if (connected() == 0) set_connected(1);
    if (status) std::memcpy(status, lastDataReply_ + 4, kStatusSize);
    // Only the expected toggle byte frees the packet for pack(); after any other reply the blocks
    // stay pending.
    if (lastDataReply_[0] == expectedToggle_) link_.pending.store(0);
    link_.sequence.fetch_add(1);
}

}  // namespace pontiro
