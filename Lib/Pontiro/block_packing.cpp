/*
 * Moves ring entries into consecutive packet slots until the limit or the end index is reached,
 * scrambling the packet copy and leaving the ring untouched.
 */
#include "Lib/Pontiro/block_packing.h"

#include <atomic>
#include <cstring>

#include "Lib/Pontiro/wire.h"

namespace pontiro {

namespace {

bool valid_ring_index(int32_t index) { return index >= 0 && index < kRingEntries; }

}  // namespace

int8_t pack_ring_blocks(uint8_t* blocks, const uint8_t* ring, int32_t end, int32_t* readIndex, int8_t limit,
                        bool scramble, RandomSource& random, KeyChain& chain) {
    std::atomic_ref<int32_t> consumer(*readIndex);
    int32_t index = consumer.load();
    if (!valid_ring_index(index) || !valid_ring_index(end)) return 0;
    int8_t count = 0;
    while (count < limit && index != end) {
        uint8_t* slot = blocks + count * kBlockSize;
        std::memcpy(slot, ring + static_cast<size_t>(index) * kRingEntrySize, kBlockSize);
        if (scramble) scramble_block(slot, random, chain);
        index = index + 1 == kRingEntries ? 0 : index + 1;
        // Stored only after the copy, so the other thread does not see an entry released while it
        // is still being read.
        consumer.store(index);
        ++count;
    }
    return count;
}

}  // namespace pontiro
