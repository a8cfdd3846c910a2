#pragma once
// Copies motion blocks from the broker's block ring into a data packet, in
// ring order, scrambling them when the controller asks for it. Shared by the
// UDP bridge and the in-process simulation bridge.

#include <cstdint>

#include "Lib/Pontiro/block_scrambler.h"

namespace pontiro {

// Packs the blocks from *readIndex up to, not including, `end` (at most
// `limit`) into `blocks`, advancing *readIndex (written atomically, the
// broker reads it on another thread) by one per block and wrapping it at the
// ring's end. An index outside the ring packs nothing: it would copy memory
// that is no block. Returns the number of blocks packed.
int8_t pack_ring_blocks(uint8_t* blocks, const uint8_t* ring, int32_t end, int32_t* readIndex, int8_t limit,
                        bool scramble, RandomSource& random, KeyChain& chain);

}  // namespace pontiro
