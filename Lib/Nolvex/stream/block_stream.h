#pragma once
// The block ring and the state every block is expressed against: the
// interpreter's output records become controller blocks here, incrementally
// from the previous motion block, and wait in a ring of 219 entries for the
// bridge to pack them.

#include <array>
#include <atomic>
#include <cstdint>

#include "Lib/Nolvex/image/image_functions.h"
#include "Lib/Nolvex/image/nc_shared_memory.h"
#include "Lib/Nolvex/stream/controller_block.h"
#include "Lib/Nolvex/turning/interp_records.h"

namespace nolvex {

constexpr int32_t kRingSize = 219;

inline int32_t next_ring_index(int32_t index) { return index >= kRingSize - 1 ? 0 : index + 1; }

struct BlockStream {
    std::array<BlockRingEntry, kRingSize> ring{};
    int32_t writeIndex = 0;
    int32_t sendIndex = 0;  // advanced by the bridge's pack
    std::atomic<int32_t> cursorIndex{0};
    int32_t lastWritten = 0;
    std::atomic<int32_t> sequence{0};
    int32_t serial = 0;
    std::atomic<int32_t> stopSequence{-1};

    // What the next block is expressed against.
    turning::InterpreterRecord previous{};
    double referenceOffset[3] = {};
    // The tool length in force per X, Y, Z and its offset number (milling).
    double lengthOffset[3] = {};
    int16_t lengthNumber[3] = {};
    double pendingCorrection[4] = {};
    std::atomic<int32_t> manualOffset[4] = {};
    int32_t manualOffsetSequence[4] = {};
    int32_t cycleNotes[4] = {};

    double rememberedS = 0;
    int32_t rememberedSurfaceCode = 0;

    int32_t pending() const { return (writeIndex - sendIndex + kRingSize) % kRingSize; }
};

// What the conversion reads besides the records.
struct StreamContext {
    NCSharedMemory& image;
    int axisCount;  // configured axes
    const ModeState& mode;
};

// Converts every record of the buffer into a ring entry and empties it.
bool BuildControllerBlocks(BlockStream& stream, StreamContext context, turning::OutputBuffer& buffer);
// The previous end positions become the axes' machine positions.
bool ResetStreamState(BlockStream& stream, StreamContext context);
// The channel reset's part: indices and counters to 0, no stop, and the
// previous-block state anew.
void ResetBlockRing(BlockStream& stream, StreamContext context);

}  // namespace nolvex
