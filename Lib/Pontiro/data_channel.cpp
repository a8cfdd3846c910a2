// The data channel: blocks from the broker's ring into the data packet, one
// exchange per cycle, and the controller's status back.
#include <cstring>

#include "Lib/Pontiro/bridge.h"

namespace pontiro {

namespace {

constexpr int kFailuresUntilDisconnected = 5;

bool valid_ring_index(int32_t index) { return index >= 0 && index < kRingEntries; }

}  // namespace

uint8_t Bridge::set_header(const uint8_t* header) {
    dataPacket_[0] = header[0];
    dataPacket_[1] = header[1];
    dataPacket_[3] = header[2];
    return 1;
}

int8_t Bridge::pack(const uint8_t* ring, int32_t producer, int32_t* consumerIndex) {
    if (pending_.load() != 0)
        return 0;
    std::atomic_ref<int32_t> consumer(*consumerIndex);
    int32_t index = consumer.load();
    // An index outside the ring would send memory that is no block.
    if (!valid_ring_index(index) || !valid_ring_index(producer))
        return 0;
    const int8_t limit = blocksPerPacket_.load();
    int8_t count = 0;
    while (count < limit && index != producer) {
        uint8_t* slot = dataPacket_ + kDataHeaderSize + count * kBlockSize;
        std::memcpy(slot, ring + static_cast<size_t>(index) * kRingEntrySize, kBlockSize);
        if (scrambling_.load())
            scramble_block(slot, random_, keyChain_);
        index = index + 1 == kRingEntries ? 0 : index + 1;
        consumer.store(index);
        ++count;
    }
    pending_.store(count);
    if (count > 0)
        expectedToggle_ = toggle_to_expect();
    return count;
}

void Bridge::exchange(uint8_t* status) {
    if (chunkNumber_.load() != 0)
        return;
    const int8_t pending = pending_.load();
    dataPacket_[2] = static_cast<uint8_t>(pending);
    const size_t length = pending <= 0 ? kDataHeaderSize : kDataHeaderSize + blocksPerPacket_.load() * kBlockSize;
    if (dataSocket_.send_to(dataPacket_, length, data_peer()) != 0 || wait_data_reply() <= 0) {
        fail_exchange();
        return;
    }
    take_reply(status);
}

// Failures while the link is already reported down are not counted.
void Bridge::fail_exchange() {
    if (connected() == 0)
        return;
    if (++consecutiveFailures_ >= kFailuresUntilDisconnected)
        set_connected(0);
    errors_.fetch_add(1);
    sequence_.fetch_add(1);
}

void Bridge::take_reply(uint8_t* status) {
    consecutiveFailures_ = 0;
    if (connected() == 0)
        set_connected(1);
    if (status)
        std::memcpy(status, lastDataReply_ + 4, kStatusSize);
    if (lastDataReply_[0] == expectedToggle_)
        pending_.store(0);
    sequence_.fetch_add(1);
}

}  // namespace pontiro
