/*
 * Turns a start and an end point into the deltas, path length and feed of one straight block,
 * leaving the block's other fields to the caller.
 */
#include "Lib/Nolvex/stream/linear_block.h"

#include <cmath>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/stream/block_motion.h"
#include "Lib/Nolvex/stream/stream_dialect.h"

namespace nolvex {

namespace {}  // namespace

void BuildLinearBlock(const NCSharedMemory& m, int axisCount, const double start[5], const double end[5], double feed,
                      ControllerBlock& block) {
    // Each end is converted before subtracting, so the deltas of consecutive blocks add up exactly
    // to the delta of the whole path.
    const auto move = [&](int k) { return position_units(end[k]) - position_units(start[k]); };
    block.axis[0] = move(0);
    block.axis[1] = linear_blocks_move_y() ? move(1) : 0;
    block.axis[2] = move(2);
    block.axis4 = axisCount >= 4 && m.extraAxisCount >= 1 ? move(3) : 0;
    block.axis5 = axisCount >= 5 && m.extraAxisCount >= 2 ? move(4) : 0;
    double sum = 0;
    for (const double d : {double(block.axis[0]), double(block.axis[1]), double(block.axis[2]), double(block.axis4),
                           double(block.axis5)})
        sum += d * d;
    // Deltas of 300 and 400 give 500; summing in double avoids integer overflow of the squares.
    block.pathLength = static_cast<int32_t>(RoundHalfAway(std::sqrt(sum)));
    block.feed = static_cast<float>(feed * kPerMinuteToPerMs);
}

}  // namespace nolvex
