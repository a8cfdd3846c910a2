// Output records into controller blocks and the ring they wait in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/stream/block_motion.h"
#include "Lib/Nolvex/stream/block_stream.h"

namespace nolvex {
namespace {

using turning::InterpreterRecord;

// Feeds hand-made interpreter records through BuildControllerBlocks and checks the ring entries
// and controller blocks that come out. SetUp fills the image before it resets the ring, and
// build() then converts a batch and returns pointers into the ring. The stream persists between
// build() calls within a test: the previous end point, the sequence number and the caller's line
// carry over, so the order of the calls is part of each expected value. Lengths in blocks are
// whole units of 0.0001.
class BlockStreamTest : public ::testing::Test {
protected:
    std::unique_ptr<NCSharedMemory> image = std::make_unique<NCSharedMemory>();
    std::unique_ptr<BlockStream> stream = std::make_unique<BlockStream>();
    std::unique_ptr<turning::OutputBuffer> buffer = std::make_unique<turning::OutputBuffer>();
    ModeState mode;
    int axisCount = 2;

    void SetUp() override {
        store_text(image->firmwareVersion, "30100751");
        store_text(image->channels[0].programPath, "main.nc");
        image->channels[0].rapidFeed = 6000;
        image->channels[0].spindleEncoderCounts = 4096;
        ResetBlockRing(*stream, context());
    }
    // Made anew for every call, so a build sees what the test has since changed in the image.
    StreamContext context() { return {*image, axisCount, mode}; }

    // A plain absolute straight move in the G18 plane, in millimetres and feed per minute. Tests
    // override single fields, so anything left alone here must stay neutral.
    static InterpreterRecord record(double x, double z, uint16_t kind = 1) {
        InterpreterRecord r{};
        store_text(r.programPath, "main.nc");
        r.plane = 18;
        r.group[turning::kUnits] = 21;
        r.group[turning::kFeedMode] = 94;
        r.group[turning::kSurfaceSpeed] = 97;
        r.group[turning::kCycle] = 80;
        // Zero-initialised slots would not be neutral, so each M slot gets 0xFFFF and a test sets
        // just the one it needs.
        for (auto& m : r.mCode) m = 0xFFFF;
        for (auto& a : r.axisAbsolute) a = 1;
        r.moveKind = kind;
        r.feed = 120;
        r.endPosition[0] = x;
        r.endPosition[2] = z;
        return r;
    }
    // Converts the records in one call; the entry of each, in order.
    std::vector<BlockRingEntry*> build(std::initializer_list<InterpreterRecord> records) {
        std::vector<BlockRingEntry*> entries;
        buffer->recordCount = 0;
        for (const InterpreterRecord& r : records) buffer->records[buffer->recordCount++] = r;
        // Read before the conversion, which advances the write index. The walk below counts on one
        // ring entry per record and on next_ring_index to follow the wrap.
        int32_t index = stream->writeIndex;
        BuildControllerBlocks(*stream, context(), *buffer);
        for (size_t i = 0; i < records.size(); ++i) {
            entries.push_back(&stream->ring[index]);
            index = next_ring_index(index);
        }
        return entries;
    }
};

TEST_F(BlockStreamTest, StraightMoveByteForByte) {
    image->tools[0].xGeometry = 0.25;
    image->tools[0].zGeometry = -0.5;
    InterpreterRecord r = record(10.00005, -2.00005);
    r.axisOffsetNumber[0] = r.axisOffsetNumber[2] = 1;
    r.lineNumber = 7;
    r.sequenceNumber = 30;
    r.spindleSpeed = 1200.9;
    r.mCode[0] = 0x0103;
    BlockRingEntry& e = *build({r})[0];

    // The comparison covers the whole block, so every field not assigned below is expected to be
    // zero.
    ControllerBlock expected{};
    expected.sequence = 0;
    expected.code = 1;
    expected.flags = 1;                  // G18, G94
    expected.axis[0] = 100'001 + 2'500;  // half away from zero, with the tool's X offset
    expected.axis[2] = -20'001 - 5'000;
    expected.pathLength = static_cast<int32_t>(std::lround(std::hypot(102'501.0, 25'001.0)));
    // Computed in double and narrowed last; another order of rounding could change the low bits
    // and fail the byte comparison.
    expected.feed = static_cast<float>(120 * 0.1666667);
    expected.lineNumber = 7;
    expected.mCodeByte = 4;
    // The block takes the speed cut to a whole number, while the ring entry keeps 1200.9.
    expected.spindle = 1200;
    EXPECT_EQ(std::memcmp(&e.block, &expected, sizeof expected), 0);
    // Repeated singly because a failed byte comparison does not tell which field differs.
    EXPECT_EQ(e.block.axis[0], expected.axis[0]);
    EXPECT_EQ(e.block.pathLength, expected.pathLength);
    EXPECT_EQ(e.lineNumber, 7);
    EXPECT_EQ(e.nNumber, 30);
    EXPECT_DOUBLE_EQ(e.endPosition[0], 10.25005);
    EXPECT_DOUBLE_EQ(e.toolOffset[2], -0.5);
    EXPECT_DOUBLE_EQ(e.spindle, 1200.9);

    // An incremental word moves by the record's increment, without the new
    // tool offset; the next absolute word brings it in.
    image->tools[1].xGeometry = 1.0;
    InterpreterRecord u = record(11.00005, -2.00005);
    u.axisOffsetNumber[0] = 2;
    u.axisAbsolute[0] = 0;
    InterpreterRecord x = record(11.00005, -2.00005);
    x.axisOffsetNumber[0] = 2;
    // The incremental move goes from 10.25005 to 11.25005, which is 10000 units. The absolute one
    // then ends at 11.00005 + 1.0 = 12.00005, so 0.75 remains, or 7500 units.
    const auto entries = build({u, x});
    EXPECT_EQ(entries[0]->block.axis[0], 10'000);
    EXPECT_EQ(entries[1]->block.axis[0], 7'500) << "the X offset grows from 0.25 to 1";
    EXPECT_EQ(entries[1]->block.sequence, 2);
    EXPECT_EQ(entries[1]->serial, 2);
}

TEST_F(BlockStreamTest, MachineCoordinatesCarryNoToolOffsets) {
    image->tools[0].xGeometry = 0.25;
    InterpreterRecord r = record(1, 0);
    r.axisOffsetNumber[0] = 1;
    // Group value 53 makes record_tool_offsets return zero offsets although an offset number is
    // given, so X 1 stays 10000 and does not become 12500.
    r.group[turning::kMachineCoords] = 53;
    BlockRingEntry& e = *build({r})[0];
    EXPECT_EQ(e.block.axis[0], 10'000);
    EXPECT_EQ(e.toolOffset[0], 0);
}

TEST_F(BlockStreamTest, ArcsAroundTheirCentre) {
    // G18 plane: Z then X; a quarter arc from (X0, Z0) around the centre at
    // Z -5 (K -5), ending at X 5 Z -5.
    InterpreterRecord quarter = record(5, -5, 3);
    // The centre is given relative to the arc's start. The block turns this round and gives start
    // and end relative to the centre: Z starts at 0 - (-5) = 5, or 50000 units, and ends at 0.
    quarter.arcCentre[2] = -5;
    BlockRingEntry& q = *build({quarter})[0];
    EXPECT_EQ(q.block.code, 3);
    EXPECT_EQ(q.block.axis[2], 50'000) << "start Z relative to the centre";
    EXPECT_EQ(q.block.axis[0], 0);
    EXPECT_EQ(q.block.arcEnd[2], 0);
    EXPECT_EQ(q.block.arcEnd[0], 50'000);
    EXPECT_EQ(q.block.radius, 50'000);
    EXPECT_EQ(q.block.pathLength, std::lround(50'000 * M_PI / 2));

    // A full circle (end = start) has the length of its whole circumference.
    InterpreterRecord circle = record(5, -5, 2);
    // Starts where the quarter ended, at X 5 Z -5. With the centre 2 away in X the radius is
    // 20000; a centre read as an absolute position would give another radius.
    circle.arcCentre[0] = -2;
    BlockRingEntry& c = *build({circle})[0];
    EXPECT_EQ(c.block.radius, 20'000);
    EXPECT_EQ(c.block.pathLength, std::lround(2 * M_PI * 20'000));
}

TEST_F(BlockStreamTest, ThreadFeedsAndStartAngles) {
    struct Case {
        const char* firmware;
        double feed;
        double angle;
        float blockFeed;
        int32_t offset;
    };
    // A negative feed divides instead of multiplying: 4.23333418 is 25.4 × 0.1666667, so -8 acts
    // as eight threads per inch. A feed of 0 must give 0. The start angle's divisor depends on the
    // firmware.
    const Case cases[] = {
        {"30100751", -8, 45000, static_cast<float>(4.23333418 / 8), 2048},  // 4096 × 45000 / 90000
        {"15080910", 0, 45000, 0.0f, 512},                                  // / 360000
        {"30100751", 60, 0, static_cast<float>(60 * 0.1666667), 0},
    };
    for (const Case& c : cases) {
        store_text(image->firmwareVersion, c.firmware);
        InterpreterRecord t = record(0, -10, 34);
        t.feed = c.feed;
        // For threads the dwell field carries the start angle, and the block's radius field
        // carries the encoder counts made from it. The centre's X carries the lead increment,
        // 0.0002 being 2 units.
        t.dwell = c.angle;
        t.arcCentre[0] = 0.0002;
        BlockRingEntry& e = *build({t})[0];
        EXPECT_EQ(e.block.code, 32) << "34 travels as 32";
        EXPECT_FLOAT_EQ(e.block.feed, c.blockFeed) << c.firmware << " " << c.feed;
        EXPECT_EQ(e.block.radius, c.offset) << c.firmware;
        EXPECT_EQ(e.block.arcEnd[0], 2) << "lead increment";
    }
    // In a dry run the dry-run feed replaces the record's own 120, so the block gets about 100
    // instead of 20.
    image->channels[0].dryRun = 1;
    image->channels[0].dryRunFeed = 600;
    BlockRingEntry& dry = *build({record(0, -20, 32)})[0];
    EXPECT_EQ(dry.block.code, 1) << "a dry run cuts no thread";
    EXPECT_FLOAT_EQ(dry.block.feed, static_cast<float>(600 * 0.1666667));
}

TEST_F(BlockStreamTest, RotaryMovesWrapWithinHalfATurn) {
    // A full turn is 3,600,000 units. Exactly half a turn keeps its sign either way; one unit more
    // wraps to the other side: 1,800,001 - 3,600,000 = -1,799,999. Several turns come off at once,
    // as 7,200,001 gives 1.
    EXPECT_EQ(wrap_rotary(1'800'001), -1'799'999);
    EXPECT_EQ(wrap_rotary(1'800'000), 1'800'000);
    EXPECT_EQ(wrap_rotary(-1'800'001), 1'799'999);
    EXPECT_EQ(wrap_rotary(-1'800'000), -1'800'000);
    EXPECT_EQ(wrap_rotary(7'200'001), 1);
    image->axes[3].rotaryWrap = 1;
    InterpreterRecord r = record(0, 0);
    r.endPosition[3] = 180.0001;
    r.axisWordPresent[3] = 1;
    EXPECT_EQ(build({r})[0]->block.axis4, -1'799'999);
}

TEST_F(BlockStreamTest, FunctionsTravelAsCodeZeroWithoutMotion) {
    InterpreterRecord dwell = record(3, 3, 4);
    dwell.g12Count = 25;
    // Code 12 reuses motion fields for its parameters: count, Q and L go into the three axis
    // fields, and the radius goes into the path length as a magnitude with bit 7 for the sign, so
    // -3 becomes 0x83.
    InterpreterRecord g12 = record(3, 3, 12);
    g12.g12Count = 4;
    g12.g12Radius = -3;
    g12.g12L = 9;
    g12.g12Q = 2;
    InterpreterRecord g92 = record(3, 3, 92);
    auto entries = build({dwell, g12, g92});
    const ControllerBlock& d = entries[0]->block;
    EXPECT_EQ(d.code, 0);
    EXPECT_EQ(d.byte69, 25);
    EXPECT_EQ(d.axis[0], 0);
    EXPECT_EQ(d.pathLength, 0);
    const ControllerBlock& c = entries[1]->block;
    EXPECT_EQ(c.code, 12);
    EXPECT_EQ(c.axis[0], 4);
    EXPECT_EQ(c.axis[1], 2);
    EXPECT_EQ(c.axis[2], 9);
    EXPECT_EQ(c.pathLength, 0x83);
    EXPECT_EQ(c.feed, 0.0f);
    EXPECT_EQ(entries[2]->block.code, 92);
    EXPECT_EQ(entries[2]->block.axis[0], 0);

    store_text(image->firmwareVersion, "29999999");
    EXPECT_EQ(build({g12})[0]->block.code, 0) << "older controllers get no code 12";
    // The functions named X 3 Z 3 as their end. Had one of them moved the previous point there,
    // this move would be 0 and not 30000.
    EXPECT_EQ(build({record(3, 3)})[0]->block.axis[0], 30'000) << "functions never moved the previous point";
}

TEST_F(BlockStreamTest, SubProgramBlocksShowTheCallersLine) {
    InterpreterRecord main = record(1, 0);
    main.lineNumber = 12;
    main.fileOffset = 300;
    InterpreterRecord sub = record(2, 0);
    store_text(sub.programPath, "O1234.sub");
    sub.lineNumber = 3;
    auto entries = build({main, sub});
    EXPECT_EQ(entries[1]->lineNumber, 12);
    EXPECT_EQ(entries[1]->fileOffset, 300);
    EXPECT_EQ(entries[1]->block.lineNumber, 12);
    // The first block after a reset shows its own line, wherever it is from.
    ResetBlockRing(*stream, context());
    EXPECT_EQ(build({sub})[0]->lineNumber, 3);
}

TEST_F(BlockStreamTest, TheRingWrapsAfterEntry218) {
    // Equal indices mean an empty ring, here two slots before the end of its 219 entries (0 to
    // 218).
    stream->writeIndex = stream->sendIndex = stream->lastWritten = 217;
    buffer->streamEnd = 1;
    auto entries = build({record(1, 0), record(2, 0)});
    EXPECT_EQ(entries[0], &stream->ring[217]);
    EXPECT_EQ(entries[1], &stream->ring[218]);
    EXPECT_EQ(stream->writeIndex, 0);
    EXPECT_EQ(stream->pending(), 2);
    EXPECT_EQ(entries[0]->streamEnd, 0);
    EXPECT_EQ(entries[1]->streamEnd, 1) << "the last record of a call at the stream's end";
    EXPECT_EQ(buffer->recordCount, 0);
    // From 1 round to 0 is 218 entries, the most the indices can express, since one more would
    // make them equal and look empty.
    stream->sendIndex = 1;
    EXPECT_EQ(stream->pending(), 218);
}

}  // namespace
}  // namespace nolvex
