// Output records into controller blocks: the incremental moves against the
// previous motion block, feed and spindle fields, the motion fields of the
// block's code, and the ring entry with what the host shows of it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/stream/block_motion.h"
#include "Lib/Nolvex/stream/stream_dialect.h"

namespace nolvex {

namespace {

using turning::InterpreterRecord;

// Negative, so that dividing by a negative feed gives a positive lead: -20 threads gives about
// 0.2117.
constexpr double kThreadLeadPerInch = -4.23333418;

// Whether axis k's move carries the change of its tool offset; the offsets
// built into the previous end point are then those of this block.
bool takes_offset(const InterpreterRecord& r, int k) { return r.axisAbsolute[k] || tool_offsets_on_every_axis(); }

// Both end points are rounded to units before they are subtracted, so rounding errors do not add
// up over a chain of blocks. An axis that takes its offset also moves by the offset's change: with
// the end point kept and the offset going from 0 to 0.5, the move is 5000 units. Any other axis
// moves by its end points alone.
void incremental_moves(const BlockStream& s, const InterpreterRecord& r, const double tool[3], ControllerBlock& b) {
    for (int k = 0; k < 3; ++k) {
        if (takes_offset(r, k))
            b.axis[k] = position_units(r.endPosition[k] + tool[k]) -
                        position_units(s.previous.endPosition[k] + s.referenceOffset[k]);
        else
            b.axis[k] = axis_move(r, s.previous, k);
    }
}

// Only the low byte of the sum is kept. With 99 in the feed group, plane 18 and surface code 96,
// it is 792 + 17 + 4 = 813, stored as 45. A plane outside 17-19 counts as 18.
uint8_t block_flags(const InterpreterRecord& r) {
    const int plane = r.plane >= 17 && r.plane <= 19 ? r.plane : 18;
    const int surface = r.group[turning::kSurfaceSpeed] == 96 ? 4 : 0;
    return static_cast<uint8_t>(r.group[turning::kFeedMode] * 8 + plane - 1 + surface);
}

// Any units code but 21 counts as inch, including a group still at 0.
bool inch_units(const InterpreterRecord& r) { return r.group[turning::kUnits] != 21; }

// The cases are tried in order: rapid, dry run, ordinary feed, thread. It runs after block_flags,
// since dry run clears a flag set there, and before the motion fields, since dry run can change
// the code they are chosen by.
void feed_fields(const StreamContext& c, const InterpreterRecord& r, ControllerBlock& b) {
    const NCChannelRecord& channel = c.image.channels[0];
    if (b.code == 0) {
        b.feed = static_cast<float>(channel.rapidFeed * kPerMinuteToPerMs);
        return;
    }
    if (channel.dryRun) {
        b.feed = static_cast<float>(channel.dryRunFeed * kPerMinuteToPerMs);
        b.flags &= ~kFlagFeedPerRevolution;
        // A thread becomes a plain straight move, so the spindle-bound fields below stay unset and
        // fill_entry does not divide its feed by the spindle speed.
        if (b.code == 32) b.code = 1;
        return;
    }
    if (b.code != 32) {
        b.feed = static_cast<float>(r.feed * kPerMinuteToPerMs);
        return;
    }
    // A negative thread feed is a count of threads per inch.
    b.feed = static_cast<float>(r.feed >= 0 ? r.feed * kPerMinuteToPerMs : kThreadLeadPerInch / r.feed);
    const double divisor = firmware_above(text_of(c.image.firmwareVersion), "15080910") ? 90000.0 : 360000.0;
    // In a thread block the radius field carries scaled encoder counts, rounded to the nearest
    // whole. With 4096 counts and a dwell of 180000 it is 2048, or 8192 on firmware above the one
    // named.
    b.radius = static_cast<int32_t>(std::floor(channel.spindleEncoderCounts * r.dwell / divisor + 0.5));
    b.arcEnd[0] = position_units(r.arcCentre[0]);
}

void spindle_fields(const InterpreterRecord& r, ControllerBlock& b) {
    double speed = r.spindleSpeed;
    // Surface speed in feet becomes metres, then loses its fraction: 100 gives 30.48, sent as 30.
    if (r.group[turning::kSurfaceSpeed] == 96 && inch_units(r)) speed *= 0.3048;
    b.spindle = static_cast<int32_t>(std::trunc(speed));
    // Only M values above 255 leave a mark: 259 has the low byte 3 and is sent as 4, while 0
    // stands for none.
    b.mCodeByte = r.mCode[0] > 255 ? static_cast<uint8_t>((r.mCode[0] & 0xFF) + 1) : 0;
}

// Feed, spindle, flags and byte69 are left as they were filled.
void clear_motion(ControllerBlock& b) {
    b.axis[0] = b.axis[1] = b.axis[2] = 0;
    b.axis4 = b.axis5 = b.pathLength = 0;
}

// Which codes the controller gets as they are; the rest become a code-0
// block without motion, whose function the host performs.
void pass_code(const StreamContext& c, ControllerBlock& b) {
    if (is_straight_code(b.code) || is_arc_code(b.code)) return;
    // Code 92 still reaches the controller under its own number, but without motion.
    if (b.code == 92) {
        clear_motion(b);
        return;
    }
    if ((b.code == 8 || b.code == 12) && compare_firmware(text_of(c.image.firmwareVersion), "30000000") >= 0) return;
    b.code = 0;
    clear_motion(b);
}

// The displayed S follows a change between constant surface speed and
// spindle speed through the X position.
double displayed_spindle(BlockStream& s, const InterpreterRecord& r) {
    // A record with a positive S replaces the remembered one. Without it, S is converted only when
    // the surface code changes, so repeated calls under the same code do not convert twice.
    const int32_t code = r.group[turning::kSurfaceSpeed];
    if (r.spindleSpeed > 1e-7) {
        s.rememberedS = r.spindleSpeed;
        s.rememberedSurfaceCode = code;
    } else if (code != s.rememberedSurfaceCode) {
        // X enters as a radius: 100 m/min at X 25 shows 100000 / (2π × 25), about 637 rpm. The
        // lower limit on X keeps the division from reaching zero.
        const double x = std::fabs(r.endPosition[0]);
        if (code == 97)
            s.rememberedS = s.rememberedS * 1000.0 / (kTwoPi * std::max(x, 1e-7));
        else
            s.rememberedS = s.rememberedS * x * kTwoPi / 1000.0;
        s.rememberedSurfaceCode = code;
    }
    return s.rememberedS;
}

void fill_entry(BlockStream& s, const InterpreterRecord& r, const AxisOffsets& tool, BlockRingEntry& e) {
    std::memcpy(e.programPath, r.programPath, sizeof e.programPath);
    std::memcpy(e.blockText, r.blockText, sizeof e.blockText);
    e.sequence = e.block.sequence;
    e.serial = s.serial;
    e.nNumber = r.sequenceNumber;
    // build_one has already moved previous on to this record if it is a motion block; any other
    // block shows the end of the last motion, offsets included.
    for (int k = 0; k < 5; ++k) e.endPosition[k] = s.previous.endPosition[k] + (k < 3 ? s.referenceOffset[k] : 0);
    // Only positive feeds are converted to inches; a negative one is a thread count and is shown
    // unchanged.
    e.feed = r.feed > 0 && inch_units(r) ? r.feed / 25.4 : r.feed;
    e.spindle = displayed_spindle(s, r);
    e.dwell = r.dwell;
    for (int k = 0; k < 4; ++k) e.workOffsetRow[k] = r.workOffsetRow[k];
    for (int k = 0; k < 3; ++k) {
        e.toolOffset[k] = tool.offset[k];
        e.mCode[k] = static_cast<int16_t>(r.mCode[k]);
        e.axisOffsetNumber[k] = tool.number[k];
    }
    e.toolNumber = static_cast<int16_t>(r.toolNumber);
    e.offsetNumber = static_cast<int16_t>(r.offsetNumber);
    e.workOffsetCode = static_cast<int16_t>(r.workOffsetCode);
    for (int g = 0; g < kModalGroups; ++g) e.group[g] = static_cast<int16_t>(r.group[g]);
    e.hValue = r.hValue;
    e.hAxis = r.hAxis;
    const int32_t cycle = r.group[turning::kCycle];
    // Needs e.spindle from displayed_spindle above. In cycles 74 and 84 a feed per minute becomes
    // a feed per revolution: 0.5 at 500 rpm gives 0.001.
    if (!(e.block.flags & kFlagFeedPerRevolution) && e.spindle != 0 && e.block.code == 32 &&
        (cycle == 74 || cycle == 84))
        e.block.feed = static_cast<float>(e.block.feed / e.spindle);
}

// A sub-program's blocks keep showing the line of the caller.
void line_number(const BlockStream& s, const NCSharedMemory& image, const InterpreterRecord& r, BlockRingEntry& e) {
    // At sequence 0 no entry has been written since the reset, so there is no caller's line to
    // copy and the record's own is used.
    if (s.sequence.load() > 0 && text_of(r.programPath) != text_of(image.channels[0].programPath)) {
        const BlockRingEntry& last = s.ring[s.lastWritten];
        e.lineNumber = last.lineNumber;
        e.fileOffset = last.fileOffset;
    } else {
        e.lineNumber = r.lineNumber;
        e.fileOffset = r.fileOffset;
    }
    e.block.lineNumber = e.lineNumber;
}

// The steps depend on their order: the motion fields are measured against the previous record
// before it is replaced, and lastWritten still names the preceding entry while line_number reads
// it. The caller must leave a free slot, because equal write and send indices mean an empty ring.
void build_one(BlockStream& s, StreamContext& c, InterpreterRecord& r, bool last_of_end) {
    if (r.group[turning::kCycle] == 131) std::memcpy(s.cycleNotes, r.cycleWords, sizeof s.cycleNotes);
    BlockRingEntry& e = s.ring[load_shared(s.writeIndex)];
    ControllerBlock& b = e.block;
    b = ControllerBlock{};
    b.sequence = s.sequence.load();
    const AxisOffsets tool = record_tool_offsets(c.image, s, r);
    incremental_moves(s, r, tool.offset, b);
    // Changed in the record itself, so the copy kept as previous also says 32.
    if (r.moveKind == 34) r.moveKind = 32;
    b.code = static_cast<uint8_t>(r.moveKind);
    b.flags = block_flags(r);
    feed_fields(c, r, b);
    spindle_fields(r, b);
    MotionInput motion{s, c, r};
    if (is_straight_code(b.code))
        fill_straight(motion, b);
    else if (is_arc_code(b.code))
        fill_arc(motion, b);
    else if (b.code == 4 || b.code == 8 || b.code == 12)
        fill_parameters(r, b);
    line_number(s, c.image, r, e);
    // Decided before pass_code, which turns host functions into code 0. That is itself a straight
    // code, so a later test would let a block without motion replace the previous end point.
    const bool motion_block = is_straight_code(b.code) || is_arc_code(b.code);
    pass_code(c, b);
    if (motion_block) {
        s.previous = r;
        for (int k = 0; k < 3; ++k) {
            // An axis that did not take its offset keeps the old one here, so the change is made
            // up in its next move that does.
            if (takes_offset(r, k)) s.referenceOffset[k] = tool.offset[k];
        }
    }
    fill_entry(s, r, tool, e);
    e.streamEnd = last_of_end ? 1 : 0;

    s.sequence.fetch_add(1);
    ++s.serial;
    const int32_t written = load_shared(s.writeIndex);
    s.lastWritten = written;
    // Moved only once the entry is complete, since the bridge packs by this index.
    store_shared(s.writeIndex, next_ring_index(written));
    // A cursor waiting at the end of a ring that still holds unsent entries moves along with it.
    // If the ring was empty, the cursor stays on the new entry.
    if (s.cursorIndex.load() == written && written != load_shared(s.sendIndex))
        s.cursorIndex.store(next_ring_index(written));
}

}  // namespace

bool BuildControllerBlocks(BlockStream& stream, StreamContext context, turning::OutputBuffer& buffer) {
    const int32_t count = std::min<int32_t>(buffer.recordCount, turning::kOutputRecords);
    // Only the last record can carry the end mark; an empty buffer adds no entry and so no mark.
    for (int32_t i = 0; i < count; ++i)
        build_one(stream, context, buffer.records[i], i == count - 1 && buffer.streamEnd);
    buffer.recordCount = 0;
    return true;
}

bool ResetStreamState(BlockStream& stream, StreamContext context) {
    // The next block is then measured from where the axes stand, with no offset counted as already
    // applied.
    for (int k = 0; k < context.axisCount && k < kAxisRecords; ++k)
        stream.previous.endPosition[k] = load_shared(context.image.axes[k].machinePosition);
    for (int k = 0; k < 3; ++k) {
        stream.referenceOffset[k] = stream.lengthOffset[k] = 0;
        stream.lengthNumber[k] = 0;
    }
    store_shared(context.image.channels[0].modalCodes[8], context.mode.group8Default);
    return true;
}

void ResetBlockRing(BlockStream& stream, StreamContext context) {
    // The communication thread's bridge packs from these indices.
    store_shared(stream.writeIndex, 0);
    store_shared(stream.sendIndex, 0);
    stream.cursorIndex.store(0);
    stream.sequence.store(0);
    stream.serial = 0;
    // -1 means that no stop is set; 0 would name the first block.
    stream.stopSequence.store(-1);
    stream.rememberedS = 0;
    // Taken from the channel, so that a first record with the same code is not treated as a change
    // of speed mode.
    stream.rememberedSurfaceCode = load_shared(context.image.channels[0].modalCodes[turning::kSurfaceSpeed]);
    ResetStreamState(stream, context);
}

}  // namespace nolvex
