// Re-entering an interrupted program: the M-code bytes the stop left are
// restored through host requests, return blocks bring the machine back to
// where the run stopped when it was moved meanwhile, and the blocks from the
// interrupted one on are sent again, numbered from 0.
#include <cmath>
#include <cstring>
#include <vector>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/stream/block_motion.h"
#include "Lib/Nolvex/stream/linear_block.h"
#include "Lib/Nolvex/stream/stream_dialect.h"
#include "Lib/Nolvex/stream/tracking.h"

namespace nolvex {

namespace {

constexpr double kSamePosition = 1e-7;
constexpr int kMachineCoordinatesCode = 53;

struct Target {
    double position[5];
    uint8_t code;
    // The reference position is a machine position: the block shows as G53.
    bool machineCoordinates = false;
};

// The remainder is corrected because % keeps the sign in C++: index 2 with n = 3 gives -1, which
// becomes kRingSize - 1.
int previous_index(int32_t index, int n) { return ((index - n) % kRingSize + kRingSize) % kRingSize; }

// Compares at most five axes with the position saved for the resume. One axis off by more than
// kSamePosition is enough to need return blocks.
bool machine_moved(const Broker& b) {
    const NCSharedMemory& m = *b.image;
    for (int k = 0; k < std::min(b.axisCount, 5); ++k) {
        if (std::fabs(m.channels[0].resumePosition[k] - m.axes[k].machinePosition) > kSamePosition) return true;
    }
    return false;
}

// The points the return blocks go to, in order.
std::vector<Target> return_targets(const Broker& b, const ChannelLink& l) {
    const NCSharedMemory& m = *b.image;
    const NCChannelRecord& c = m.channels[0];
    Target resume{};
    std::memcpy(resume.position, c.resumePosition, sizeof resume.position);
    Target start{};
    for (int k = 0; k < 5; ++k) start.position[k] = m.axes[k].machinePosition;
    const double a = c.returnApproachDistance;
    std::vector<Target> targets;
    // Mode 1 returns in separate legs: axis 0 alone to its reference position, then the other axes
    // to their resume values while axis 0 stays there, then axis 0 back in.
    if (l.returnMode.load() == 1) {
        Target reference = start;
        reference.position[0] = m.axes[0].referencePosition;
        reference.code = 0;
        reference.machineCoordinates = true;
        Target others = resume;
        others.position[0] = reference.position[0];
        others.code = 0;
        targets = {reference, others};
        const double gap = reference.position[0] - resume.position[0];
        // The last leg is split so that only the final approach distance runs at the return feed.
        // With the reference at 100, the resume position at 40 and a = 5, the rapid move ends at
        // 45. A gap no longer than a gets no rapid part.
        if (std::fabs(gap) > a) {
            Target near = resume;
            near.position[0] = resume.position[0] + (gap > 0 ? a : -a);
            near.code = 0;
            targets.push_back(near);
        }
    } else {
        double d = 0;
        for (int k = 0; k < 3; ++k)
            d += (resume.position[k] - start.position[k]) * (resume.position[k] - start.position[k]);
        d = std::sqrt(d);
        // Otherwise the return is a straight line, and the rapid part ends a before the resume
        // point: with d = 10 and a = 2 it covers 80 percent of the way. The distance counts axes
        // 0-2 only; axes 3 and 4 already reach their resume values with this rapid block.
        if (d > a) {
            Target near = resume;
            for (int k = 0; k < 3; ++k)
                near.position[k] = resume.position[k] - (resume.position[k] - start.position[k]) * a / d;
            near.code = 0;
            targets.push_back(near);
        }
    }
    // The list always ends at the resume position with code 1, so the cutting block starts exactly
    // where the run stopped.
    resume.code = 1;
    targets.push_back(resume);
    return targets;
}

void fill_return_block(const Broker& b, const BlockRingEntry& x, const double from[5], const Target& to,
                       int32_t sequence, BlockRingEntry& e) {
    const NCSharedMemory& m = *b.image;
    const NCChannelRecord& c = m.channels[0];
    // The copy carries over the serial number of the interrupted block. interrupted_entry relies
    // on this to find the real block when a stop comes during the return.
    e = x;
    ControllerBlock& blk = e.block;
    blk = ControllerBlock{};
    blk.sequence = e.sequence = sequence;
    blk.code = to.code;
    blk.flags = x.block.flags;
    double feed = to.code == 0 ? c.rapidFeed : c.returnFeed;
    // Dry run replaces the return feed but not the rapid one. Its feed is per minute, so a
    // per-revolution flag taken over from the interrupted block has to go.
    if (to.code == 1 && c.dryRun) {
        feed = c.dryRunFeed;
        blk.flags &= ~kFlagFeedPerRevolution;
    }
    BuildLinearBlock(m, b.axisCount, from, to.position, feed, blk);
    blk.lineNumber = x.block.lineNumber;
    blk.returnMark = -1;
    blk.returnFlag = 255;
    const auto s = static_cast<int16_t>(static_cast<int32_t>(x.block.spindle));
    const int16_t halves[2] = {s, -1};
    std::memcpy(&blk.spindle, halves, 4);
    std::memcpy(e.endPosition, to.position, sizeof e.endPosition);
    e.group[0] = to.code;
    if (to.machineCoordinates) e.group[turning::kMachineCoords] = kMachineCoordinatesCode;
    e.streamEnd = 0;
}

// The interrupted block moves from where the run stopped.
void recompute_from_resume(const NCChannelRecord& c, BlockRingEntry& e) {
    ControllerBlock& blk = e.block;
    // Other codes keep the geometry they were built with.
    if (!is_straight_code(blk.code)) return;
    // Both ends are converted to units before subtracting, so rounding does not build up between
    // blocks. Needs endPosition already adjusted by follow_tool_offsets.
    blk.axis[0] = position_units(e.endPosition[0]) - position_units(c.resumePosition[0]);
    blk.axis[1] = position_units(e.endPosition[1]) - position_units(c.resumePosition[1]);
    blk.axis[2] = position_units(e.endPosition[2]) - position_units(c.resumePosition[2]);
    // A block without a fourth-axis move stays without one.
    blk.axis4 = blk.axis4 ? position_units(e.endPosition[3]) - position_units(c.resumePosition[3]) : 0;
    // Squares are summed as double because they would overflow 32-bit integers: 3000 and 4000
    // units give 25000000 and a path length of 5000, but 50000 units squared is already too large.
    const double sum = double(blk.axis[0]) * blk.axis[0] + double(blk.axis[1]) * blk.axis[1] +
                       double(blk.axis[2]) * blk.axis[2] + double(blk.axis4) * blk.axis4;
    blk.pathLength = static_cast<int32_t>(RoundHalfAway(std::sqrt(sum)));
}

constexpr double kInchPerMinuteToPerMs = 4.23333418;

// A stop during the return blocks of an earlier restart: the block they
// lead to (the last one of the same serial number) is the interrupted one.
int32_t interrupted_entry(const BlockStream& s, int32_t x) {
    // Return blocks stand directly before their block and share its serial, so the walk ends on
    // the last entry of that run. The writeIndex test keeps it from running into entries not yet
    // written.
    while (next_ring_index(x) != s.writeIndex && s.ring[next_ring_index(x)].serial == s.ring[x].serial)
        x = next_ring_index(x);
    return x;
}

// Feeds come again from the stored F: the dry-run switch or the rapid rate
// may have changed during the stop.
void recompute_feed(const NCSharedMemory& m, BlockRingEntry& e) {
    const NCChannelRecord& c = m.channels[0];
    ControllerBlock& blk = e.block;
    const bool inch = e.group[turning::kUnits] != 21;
    const double perMs = inch ? kInchPerMinuteToPerMs : kPerMinuteToPerMs;
    // The order of the cases matters: rapid blocks ignore dry run, and dry run overrides the
    // thread feed. Rapid and dry-run feeds use the metric factor whatever the block's units are.
    if (blk.code == 0) {
        blk.feed = static_cast<float>(c.rapidFeed * kPerMinuteToPerMs);
    } else if (c.dryRun) {
        blk.feed = static_cast<float>(c.dryRunFeed * kPerMinuteToPerMs);
        blk.flags &= ~kFlagFeedPerRevolution;
    } else if (blk.code == 32) {
        // A negative stored feed is a reciprocal one and uses the inch factor in both unit
        // systems: -20 gives kInchPerMinuteToPerMs / 20.
        blk.feed = static_cast<float>(e.feed >= 0 ? e.feed * perMs : -kInchPerMinuteToPerMs / e.feed);
        // Newer firmware gets a count four times as large. With 4096 encoder counts and a dwell of
        // 180, the divisor 90000 gives 8.19, stored as 8, and 360000 gives 2.05, stored as 2.
        const double divisor = firmware_above(text_of(m.firmwareVersion), "15080910") ? 90000.0 : 360000.0;
        blk.radius = static_cast<int32_t>(std::floor(c.spindleEncoderCounts * e.dwell / divisor + 0.5));
    } else {
        blk.feed = static_cast<float>(e.feed * perMs);
    }
}

// End positions follow a tool offset changed during the stop.
void follow_tool_offsets(const NCSharedMemory& m, BlockRingEntry& e) {
    double now[3];
    entry_tool_offsets(m, e, now);
    for (int k = 0; k < 3; ++k) {
        // Only the difference is added, and the new offset is stored with it, so a second restart
        // does not add it again. An offset going from 2.0 to 2.5 moves an end position of 30.0 to
        // 30.5.
        e.endPosition[k] += now[k] - e.toolOffset[k];
        e.toolOffset[k] = now[k];
    }
}

}  // namespace

void restart_program(Broker& b, ChannelLink& l) {
    BlockStream& s = l.stream;
    const NCChannelRecord& c = b.image->channels[0];
    const int32_t x = interrupted_entry(s, l.interruptedEntry.load());
    // Has to be read before the loop below renumbers this entry; the shift of the stop sequence
    // depends on it.
    const int32_t executing = s.ring[x].sequence;
    std::vector<Target> targets;
    if (machine_moved(b)) targets = return_targets(b, l);
    const int n = static_cast<int>(targets.size());
    double from[5];
    for (int k = 0; k < 5; ++k) from[k] = b.image->axes[k].machinePosition;
    for (int i = 0; i < n; ++i) {
        // The n return blocks overwrite the n entries just before the interrupted one. With x = 10
        // and n = 2, entries 8 and 9 get sequences 0 and 1, and entry 10 continues with 2.
        BlockRingEntry& e = s.ring[previous_index(x, n - i)];
        fill_return_block(b, s.ring[x], from, targets[i], i, e);
        std::memcpy(from, targets[i].position, sizeof from);
    }
    const int32_t first = previous_index(x, n);
    s.sendIndex = first;
    s.cursorIndex.store(first);
    int32_t next = n;
    for (int32_t i = x; i != s.writeIndex; i = next_ring_index(i)) {
        BlockRingEntry& e = s.ring[i];
        e.block.sequence = e.sequence = next++;
        follow_tool_offsets(*b.image, e);
        // Only the interrupted block has a new starting point; when the run resumes from the next
        // block, even that one keeps its geometry.
        if (i == x && !l.resumeFromNext.load()) recompute_from_resume(c, e);
        recompute_feed(*b.image, e);
    }
    // Moves a pending stop to the new numbering: with executing = 37 and n = 2, a stop at 40
    // becomes 5. A negative stopSequence means none is set.
    const int32_t shift = n - executing;
    s.sequence.store(next);
    if (s.stopSequence.load() >= 0) s.stopSequence.store(s.stopSequence.load() + shift);
}

// Does one step per call and must be called again until resumePending clears. It waits while a
// stop is pending or an earlier request is still open.
void check_restart(Broker& b, ChannelLink& l) {
    if (!l.resumePending.load() || l.stopPending.load() || load_shared(channel_of(b).requestKind) != kRequestNone)
        return;
    NCChannelRecord& c = channel_of(b);
    for (int i = l.mCodeCompareStart; i < 10; ++i) {
        if (load_shared(c.mCodeSlots[i]) != l.mCodeCopy[i]) {
            // The code is stored before the kind, because a kind other than kRequestNone is what
            // marks the request as present.
            store_shared(c.requestCode, l.mCodeCopy[i]);
            store_shared(c.requestKind, kRequestM);
            // The next call goes on behind this slot, so each slot is requested at most once, even
            // if its byte never returns to the saved value. If slots 2 and 5 differ, two calls
            // send requests and a later one restarts the program.
            l.mCodeCompareStart = i + 1;
            return;
        }
    }
    l.mCodeCompareStart = 0;
    restart_program(b, l);
    l.resumePending.store(false);
}

}  // namespace nolvex
