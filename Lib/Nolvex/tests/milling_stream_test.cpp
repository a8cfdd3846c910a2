// The milling build's block stream, fed by the milling interpreter: tool
// length per axis (G43, G44, G49, H0, and G53 leaving the modal length in
// force), straight blocks with Y, the executing block's H and length
// numbers, the mill's input bits and tool requests by table index.
#include <memory>

#include "Lib/Nolvex/image/plc_memory.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/stream/channel_link.h"
#include "Lib/Nolvex/stream/linear_block.h"
#include "Lib/Nolvex/stream/stream_dialect.h"
#include "Lib/Nolvex/stream/tracking.h"
#include "Lib/Nolvex/tests/turning_fixture.h"

namespace nolvex {
namespace {

using turning::InterpreterRecord;

// Runs programs through the interpreter and turns their motion records into controller blocks,
// whose axis words the tests compare in ten-thousandths. Tool 2 is the example throughout:
// geometry 100.0 and wear -0.5 make a length of 99.5, or 995000.
class MillStreamTest : public turning::testing::TurningFixture {
protected:
    std::unique_ptr<BlockStream> stream = std::make_unique<BlockStream>();
    ModeState mode;

    void SetUp() override {
        TurningFixture::SetUp();
        image->channels[0].rapidFeed = 6000;
        NCToolRecord& two = image->tools[1];
        two.xGeometry = 100.0;
        two.xWear = -0.5;
        ResetBlockRing(*stream, context());
    }
    StreamContext context() { return {*image, 3, mode}; }

    // The moves (X, Y, Z) of the program's motion blocks, in order.
    std::vector<std::array<int32_t, 3>> moves(const std::string& program) {
        std::vector<std::array<int32_t, 3>> result;
        for (const InterpreterRecord& r : run(program)) {
            // Records with a higher kind are not motion, so they are skipped and leave no entry in
            // the result.
            if (r.moveKind > 3) continue;
            // Each motion record goes in alone, in a fresh buffer, so that the block it yields can
            // be read back before the next one is built. The stream itself is kept, which carries
            // position and length from move to move.
            auto one = std::make_unique<turning::OutputBuffer>();
            one->recordCount = 1;
            one->records[0] = r;
            // The slot is noted before the build, because the new block is expected at the write
            // index held at that moment.
            const int32_t index = stream->writeIndex;
            BuildControllerBlocks(*stream, context(), *one);
            const ControllerBlock& b = stream->ring[index].block;
            result.push_back({b.axis[0], b.axis[1], b.axis[2]});
        }
        return result;
    }
    std::vector<int32_t> z_moves(const std::string& program) {
        std::vector<int32_t> z;
        for (const auto& m : moves(program)) z.push_back(m[2]);
        return z;
    }
};

TEST_F(MillStreamTest, ToolLengthCompensationPerAxis) {
    struct Case {
        const char* program;
        std::vector<int32_t> z;
    };
    // Each number is the difference between two compensated ends. In the first row Z10 becomes
    // 109.5, Z5 becomes 104.5 (a move of -5), and G49 goes from 104.5 to a bare 5, which is -99.5.
    // With G44 the length is subtracted: 10 - 99.5 = -89.5, and cancelling it at Z10 moves 99.5
    // back up.
    const Case cases[] = {
        // geometry 100.0 + wear -0.5 = 99.5 goes in with G43 and out with G49
        {"G43 H2 G00 Z10\nG00 Z5\nG49 G00 Z5\nM30\n", {1095000, -50000, -995000}},
        {"G44 H2 G00 Z10\nG49 G00 Z10\nM30\n", {-895000, 995000}},
        {"G43 H0 G00 Z10\nM30\n", {100000}},
        // The modal length applies again once machine coordinates are left.
        {"G43 H2 G00 Z10\nG53 G00 Z0\nG00 Z10\nM30\n", {1095000, -1095000, 1095000}},
        // A record beyond the 32 of the table carries no length.
        {"G43 H40 G00 Z10\nM30\n", {100000}},
    };
    for (const Case& c : cases) {
        // Each program has to start from position 0 with no length carried. Otherwise the end of
        // the row before would enter the first difference.
        ResetBlockRing(*stream, context());
        EXPECT_EQ(z_moves(c.program), c.z) << c.program;
        EXPECT_EQ(error(), 0) << c.program;
    }
}

// A tool length compensates whatever the distance mode: the move after the
// change carries it even when the axis word is an increment.
TEST_F(MillStreamTest, LengthChangeGoesIntoIncrementalMoves) {
    struct Case {
        const char* program;
        std::vector<int32_t> z;
    };
    // The change of length is added to the increment. Cancelling G44 with Z1 gives 1 + 99.5 =
    // 100.5, or 1005000. In the last row the incremental G49 goes from 109.5 down to 10, so the
    // absolute Z10 that follows has nothing left to move.
    const Case cases[] = {
        {"G91 G43 H2 G00 Z0\nG00 Z-5\nG49 G00 Z0\nM30\n", {995000, -50000, -995000}},
        {"G91 G44 H2 G00 Z0\nG49 G00 Z1\nM30\n", {-995000, 1005000}},
        // Taken out incrementally, it must not be taken out again later.
        {"G43 H2 G00 Z10\nG91 G49 G00 Z0\nG90 G00 Z10\nM30\n", {1095000, -995000, 0}},
    };
    for (const Case& c : cases) {
        ResetBlockRing(*stream, context());
        EXPECT_EQ(z_moves(c.program), c.z) << c.program;
        EXPECT_EQ(error(), 0) << c.program;
    }
    ResetBlockRing(*stream, context());
    const auto y = moves("G91 G43 H2 G00 Y0\nM30\n");
    ASSERT_EQ(y.size(), 1u);
    EXPECT_EQ(y[0][1], 995000);
    // The end position is held in program units, so it reads 99.5 where the block's axis word
    // reads 995000.
    EXPECT_DOUBLE_EQ(stream->ring[stream->lastWritten].endPosition[1], 99.5) << "the shown end carries it too";
}

// The length belongs to the axis named in the block with G43, here Y: 10 + 99.5 gives 1095000. The
// later Z1 is then a plain move of 10000.
TEST_F(MillStreamTest, LengthCompensationOnYLeavesZAlone) {
    const auto m = moves("G43 H2 G00 Y10\nG00 Z1\nM30\n");
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0][1], 1095000);
    EXPECT_EQ(m[1][2], 10000);
}

// The entry keeps what is needed once the block executes: the H number, the length code of Z in
// group[7], the number per axis, and the resulting length. MillExecutingTest fills the first three
// of these by hand.
TEST_F(MillStreamTest, RingEntryKeepsTheHNumberAndLengthNumbers) {
    moves("G43 H2 G00 Z10\nM30\n");
    const BlockRingEntry& e = stream->ring[stream->lastWritten];
    EXPECT_EQ(e.hValue, 2);
    EXPECT_EQ(e.group[7], 43);
    EXPECT_EQ(e.axisOffsetNumber[2], 2);
    EXPECT_DOUBLE_EQ(e.toolOffset[2], 99.5);
}

TEST_F(MillStreamTest, LinearBlockMovesY) {
    const double start[5] = {0, 0, 0, 0, 0};
    const double end[5] = {0, 10, 0, 0, 0};
    ControllerBlock b{};
    BuildLinearBlock(*image, 3, start, end, 300.0, b);
    EXPECT_EQ(b.axis[0], 0);
    EXPECT_EQ(b.axis[1], 100000);
    EXPECT_EQ(b.axis[2], 0);
    EXPECT_EQ(b.pathLength, 100000);
    // The comparison is exact, so the factor must be this rounded constant and the cast must come
    // last. Dividing 300 by 6 would give 50 exactly, a different float from 300 * 0.1666667.
    EXPECT_EQ(b.feed, static_cast<float>(300.0 * 0.1666667));
    EXPECT_EQ(b.axis4, 0) << "no fourth axis configured";
}

// A broker of the image alone: enough for what the executing block publishes
// and the tool requests it raises.
class MillExecutingTest : public MillStreamTest {
protected:
    Broker broker;
    std::unique_ptr<PlcMemory> plc = std::make_unique<PlcMemory>();
    void SetUp() override {
        MillStreamTest::SetUp();
        // The broker borrows the image and the PLC memory, which the fixture owns. Only the link
        // belongs to the broker.
        broker.image = image.get();
        broker.plc = plc.get();
        broker.link = std::make_unique<ChannelLink>();
    }
    void TearDown() override {
        // The borrowed pointers are cleared before the base teardown, so the broker holds no
        // pointer to memory that the fixture releases.
        broker.image = nullptr;
        broker.plc = nullptr;
        MillStreamTest::TearDown();
    }
    ChannelLink& link() { return *broker.link; }
    // Builds an entry whose only length code is the one for Z: X and Y get 49, which means no
    // length. The caller adds a tool number where a request is wanted.
    BlockRingEntry entry(int code, int h) {
        BlockRingEntry e{};
        e.group[5] = e.group[6] = 49;
        e.group[7] = static_cast<int16_t>(code);
        e.axisOffsetNumber[2] = static_cast<int16_t>(h);
        e.hValue = h;
        // Unused M slots hold -1, because 0 is itself a valid M number.
        for (auto& m : e.mCode) m = -1;
        return e;
    }
};

TEST_F(MillExecutingTest, ExecutingBlockGivesItsHAndLengthNumbers) {
    struct Step {
        int code, h;
        int32_t number;
        uint8_t item19;
    };
    // The steps share one link, so their order matters. Code 40 is no length code and leaves the
    // -5 of the G44 step in place, while item 19 already follows H down to 0. Only G49 then clears
    // the length number.
    const Step steps[] = {{43, 5, 5, 5}, {44, 5, -5, 5}, {40, 0, -5, 0}, {49, 0, 0, 0}};
    for (const Step& s : steps) {
        publish_offset_numbers(broker, link(), entry(s.code, s.h));
        EXPECT_EQ(link().executingLength[2].load(), s.number) << s.code;
        EXPECT_EQ(image->channels[0].blockOffsetNumber, s.item19) << s.code;
    }
}

// A restart re-enters an entry with the tool lengths as they are now.
TEST_F(MillExecutingTest, ReenteredEntryTakesTheLengthOfItsCode) {
    struct Case {
        int code, h, machineGroup;
        double z;
    };
    // G44 gives the negated length, and H0, G49 or an active G53 gives 0 even when H names a tool
    // with a length.
    const Case cases[] = {{43, 2, 0, 99.5}, {44, 2, 0, -99.5}, {43, 0, 0, 0}, {49, 2, 0, 0}, {43, 2, 53, 0}};
    for (const Case& c : cases) {
        BlockRingEntry e = entry(c.code, c.h);
        e.group[turning::kMachineCoords] = static_cast<int16_t>(c.machineGroup);
        // Starting from 7 shows that a zero offset is really written and not just left over.
        double now[3] = {7, 7, 7};
        entry_tool_offsets(*image, e, now);
        EXPECT_DOUBLE_EQ(now[2], c.z) << "G" << c.code << " H" << c.h << " G" << c.machineGroup;
        EXPECT_EQ(now[0], 0.0);
    }
}

TEST_F(MillExecutingTest, InputBitsSetTheMillAxisItems) {
    struct Row {
        int bit, axis;
        uint8_t NCAxisRecord::*item;
    };
    // The limit bits do not run in the same order on each axis: X and Y have the negative limit on
    // the lower bit, Z has the positive one there (bit 12, with negative on 13).
    const Row rows[] = {
        {2, 0, &NCAxisRecord::item24Value},    {3, 1, &NCAxisRecord::item24Value},
        {4, 2, &NCAxisRecord::item24Value},    {14, 3, &NCAxisRecord::item24Value},
        {8, 0, &NCAxisRecord::negativeLimit},  {9, 0, &NCAxisRecord::positiveLimit},
        {10, 1, &NCAxisRecord::negativeLimit}, {11, 1, &NCAxisRecord::positiveLimit},
        {12, 2, &NCAxisRecord::positiveLimit}, {13, 2, &NCAxisRecord::negativeLimit},
    };
    for (const Row& r : rows) {
        decode_axis_inputs(*image, 1u << r.bit);
        EXPECT_EQ(image->axes[r.axis].*r.item, 1) << "bit " << r.bit;
        // The image keeps its state between rows, so a sum of 1 also proves that the item set by
        // the row before was cleared by this call.
        int set = 0;
        for (int k = 0; k < 4; ++k)
            set += image->axes[k].item24Value + image->axes[k].negativeLimit + image->axes[k].positiveLimit;
        EXPECT_EQ(set, 1) << "bit " << r.bit << " sets one item only";
    }
}

TEST_F(MillExecutingTest, ToolRequestIsATableIndexWithTheLifeSearch) {
    struct Case {
        int request;
        int used5;
        uint8_t slot, tool;
        bool warning;
    };
    // Tool 5 (number 15) and tool 7 (number 17) share group 3, life 10 each.
    const Case cases[] = {{5, 3, 5, 15, false}, {5, 10, 7, 17, false}, {7, 10, 7, 17, false}};
    for (const Case& c : cases) {
        for (int t : {5, 7}) {
            NCToolRecord& tool = image->tools[t - 1];
            tool.toolNumber = 10 + t;
            tool.group = 3;
            tool.lifeMode = 1;
            tool.lifeLimit1 = 10;
            tool.lifeUsed1 = t == 5 ? c.used5 : 0;
        }
        link().toolLifeWarning.store(false);
        image->channels[0].requestKind = kRequestNone;
        BlockRingEntry e = entry(49, 0);
        e.toolNumber = static_cast<int16_t>(c.request);
        perform_host_actions(broker, link(), e);
        // The PLC gets both forms of the tool: status[13] holds the table index and status[14] the
        // tool number stored in that record, so index 7 is reported as number 17.
        EXPECT_EQ(plc->data.status[13], c.slot) << c.request << "/" << c.used5;
        EXPECT_EQ(plc->data.status[14], c.tool) << c.request << "/" << c.used5;
        EXPECT_EQ(image->channels[0].requestKind, kRequestT);
        EXPECT_EQ(image->channels[0].requestCode, c.tool);
        EXPECT_NE(e.toolNumber & 0x8000, 0) << "handled once";
        EXPECT_EQ(link().toolLifeWarning.load(), c.warning);
    }
}

// With no other tool in group 3 the worn tool is still requested, as index 5 and number 15. Only
// the warning tells this case from a tool with life left.
TEST_F(MillExecutingTest, WornToolWithoutSisterRaisesTheLifeWarning) {
    NCToolRecord& tool = image->tools[4];
    tool.toolNumber = 15;
    tool.group = 3;
    tool.lifeMode = 1;
    tool.lifeLimit1 = tool.lifeUsed1 = 10;
    BlockRingEntry e = entry(49, 0);
    e.toolNumber = 5;
    perform_host_actions(broker, link(), e);
    EXPECT_EQ(plc->data.status[13], 5);
    EXPECT_EQ(plc->data.status[14], 15);
    EXPECT_TRUE(link().toolLifeWarning.load());
}

}  // namespace
}  // namespace nolvex
