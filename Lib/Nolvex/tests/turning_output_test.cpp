// The decoder's block kinds and sync points, the output records' positions,
// arcs, feeds and coordinate setting, and the channel's query.
#include <cmath>

#include "Lib/Nolvex/tests/turning_fixture.h"
#include "Lib/Nolvex/turning/arc_geometry.h"
#include "Lib/Nolvex/turning/message_tables.h"

namespace nolvex::turning {
namespace {

using testing::TurningFixture;

// Short programs go through the interpreter, and the tests check block kinds and sync points, the
// fields of the output records, and how a query fills the buffer. Most tests take all records from
// run. Where the record count and flags of a single query matter, the test calls load and then
// DoQuery_NCChannel_GCodeBuffer itself. The arc geometry functions are called directly, without a
// program. In positions, index 0 is X, 1 is Y and 2 is Z.
class DecoderTest : public TurningFixture {};

TEST_F(DecoderTest, G28MovesToItsPointThenRapidsXAndZToReference) {
    image->axes[0].referencePosition = 100;
    image->axes[1].referencePosition = 7;
    image->axes[2].referencePosition = 200;
    const auto records = run("G0 X10 Z5 Y3\nG28 U0 W0\nM30\n");
    // The G28 block gives two records, one to its intermediate point and one to the reference
    // point, so three blocks make four records.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].moveKind, 0) << "the record of a reference move is a rapid";
    EXPECT_EQ(records[1].group[14], 28);
    EXPECT_DOUBLE_EQ(records[1].endPosition[0], 10);
    EXPECT_EQ(records[2].workOffsetCode, 53);
    EXPECT_DOUBLE_EQ(records[2].endPosition[0], 100);
    EXPECT_DOUBLE_EQ(records[2].endPosition[2], 200);
    // Y has a reference position of 7, but the reference leg leaves it at the 3 it was moved to.
    EXPECT_DOUBLE_EQ(records[2].endPosition[1], 3) << "Y stays";
}

TEST_F(DecoderTest, ProgramEndAndSyncPoints) {
    struct Case {
        const char* block;
        bool sync, end;
    };
    // S800 with M30 counts as a sync point and not as the program end, unlike M30 alone. M98 and a
    // plain feed move are neither, so the query reads on past them.
    const Case cases[] = {
        {"M30", false, true},     {"S800 M30", true, false}, {"M98 P1", false, false},   {"M8", true, false},
        {"G4 P500", true, false}, {"T0101", true, false},    {"G1 X1 F1", false, false}, {"G31 X2 F1", true, false},
    };
    write("O0001.sub", "M99\n");
    for (const Case& c : cases) {
        // The extra G0 X0 gives the query something to read on to; a count of 1 shows that it
        // stopped at the block under test.
        load(std::string(c.block) + "\nG0 X0\n");
        DoQuery_NCChannel_GCodeBuffer(0, 0);
        ASSERT_GE(buffer->recordCount, 1) << c.block;
        EXPECT_EQ(buffer->stopLookAhead == 1 && buffer->recordCount == 1, c.sync) << c.block;
        EXPECT_EQ(buffer->streamEnd == 1 && buffer->recordCount == 1, c.end) << c.block;
    }
}

TEST_F(DecoderTest, DwellOfG4) {
    const auto records = run("G4 P500\nG4 X1.5\nM30\n");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].moveKind, 4);
    // P counts milliseconds and X seconds, so P500 is 0.5 and X1.5 stays 1.5.
    EXPECT_DOUBLE_EQ(records[0].dwell, 0.5);
    EXPECT_DOUBLE_EQ(records[1].dwell, 1.5);
}

TEST_F(DecoderTest, SurfaceSpeedChangeSyncsOnOlderFirmwareOnly) {
    for (const char* firmware : {"29999999", "30000000"}) {
        store_text(image->firmwareVersion, firmware);
        load("G96\nG97\nG0 X1\n");
        DoQuery_NCChannel_GCodeBuffer(0, 0);
        // The two versions lie on either side of the limit. Below it the query stops at the first
        // block; from 30000000 on it delivers all three blocks and the record for the end of the
        // file, 4 in all.
        EXPECT_EQ(buffer->recordCount, firmware[0] == '2' ? 1 : 4) << firmware;
    }
}

class OutputTest : public TurningFixture {};

TEST_F(OutputTest, InchFeedsAreMillimetresExceptThreadCounts) {
    image->inchDefault = 1;
    const auto records = run("G1 X1 F10\nG32 Z-1 F-8\nM30\n");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_DOUBLE_EQ(records[0].feed, 254);
    EXPECT_DOUBLE_EQ(records[0].endPosition[0], 25.4);
    // F10 is a length, 10 x 25.4 = 254, but the negative F of G32 is a thread count and must not
    // be scaled.
    EXPECT_DOUBLE_EQ(records[1].feed, -8);
}

TEST_F(OutputTest, G92ShiftsEveryWorkOffsetRow) {
    const auto records = run("G0 X4\nG92 X10\nG55 G0 X0\nM30\n");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].moveKind, 92);
    EXPECT_DOUBLE_EQ(records[1].endPosition[0], 10);
    // The machine stands at X4 and is to read X10, so the offset becomes 4 - 10 = -6. G92 itself
    // moves nothing; G55 X0 then lands on -6 because its row was shifted too.
    EXPECT_DOUBLE_EQ(records[1].workOffsetRow[0], -6);
    EXPECT_DOUBLE_EQ(records[2].endPosition[0], -6);
    EXPECT_DOUBLE_EQ(interp().workOffsetSums[53][0], -6);
    EXPECT_DOUBLE_EQ(interp().workOffsetSums[0][2], 0);
}

TEST(ArcGeometryTest, CentreFromRadiusInTheZXPlane) {
    const double increment[6] = {0, 0, 10, 0, 0, 0};
    // The chord is 10 along Z, so R6 puts the centre sqrt(36 - 25) = sqrt(11) off its midpoint,
    // and R5 puts it on the midpoint. Changing between kinds 2 and 3 flips the side, and so does a
    // negative radius.
    const double root11 = std::sqrt(11.0);
    struct Case {
        int kind;
        double radius, z, x;
    };
    const Case cases[] = {{2, 5, 5, 0}, {2, 6, 5, -root11}, {3, 6, 5, root11}, {2, -6, 5, root11}, {3, -6, 5, -root11}};
    for (const Case& c : cases) {
        double centre[3];
        ASSERT_EQ(ArcCentreFromRadius(18, centre, c.kind, c.radius, increment, 0.01), kArcOk);
        EXPECT_NEAR(centre[2], c.z, 1e-12) << c.kind << " R" << c.radius;
        EXPECT_NEAR(centre[0], c.x, 1e-12) << c.kind << " R" << c.radius;
    }
    double centre[3];
    // R4 cannot span the chord, whose half is 5.
    EXPECT_EQ(ArcCentreFromRadius(18, centre, 2, 4, increment, 0.01), kRadiusTooSmall);
    const double point[6] = {0, 0, 0.001, 0, 0, 0};
    // The chord of 0.001 is below the tolerance of 0.01.
    EXPECT_EQ(ArcCentreFromRadius(18, centre, 2, 3, point, 0.01), kChordTooShort);
}

TEST(ArcGeometryTest, RadiusCheckAndZeroTolerance) {
    const double increment[6] = {10, 0, 0, 0, 0, 0};
    // The start is 4 from this centre and the end 6, a mismatch of 2. The centre at 5 is equally
    // far from both.
    const double offCentre[3] = {4, 0, 0};
    EXPECT_TRUE(CheckArcRadiusMismatch(18, offCentre, increment, 0.01));
    EXPECT_FALSE(CheckArcRadiusMismatch(18, offCentre, increment, 0));
    const double centre[3] = {5, 0, 0};
    EXPECT_FALSE(CheckArcRadiusMismatch(18, centre, increment, 0.01));
}

TEST(ArcGeometryTest, TipShiftMovesByTheGivenLength) {
    struct Case {
        int direction;
        double x, z;
    };
    // Directions 1 to 4 shift X and Z by the full length each, 5 to 8 shift one axis, and 0 and 9
    // shift nothing.
    const Case cases[] = {{1, -0.4, -0.4}, {2, -0.4, 0.4}, {3, 0.4, 0.4}, {4, 0.4, -0.4}, {5, 0, -0.4},
                          {6, -0.4, 0},    {7, 0, 0.4},    {8, 0.4, 0},   {0, 0, 0},      {9, 0, 0}};
    for (const Case& c : cases) {
        double p[6] = {};
        ApplyTipDirectionShift(p, c.direction, 0.4);
        EXPECT_DOUBLE_EQ(p[0], c.x) << c.direction;
        EXPECT_DOUBLE_EQ(p[2], c.z) << c.direction;
    }
}

TEST_F(OutputTest, ArcRecordsAndTheirErrors) {
    // The second arc starts at X0 Z10, so K5 puts its centre at Z15; start and end X5 Z15 are both
    // 5 away.
    const auto records = run("G0 X0 Z0\nG2 W10 R6 F1\nG3 X5 W5 I0 K5\nM30\n");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_NEAR(records[1].arcCentre[2], 5, 1e-12);
    EXPECT_NEAR(records[1].arcCentre[0], -std::sqrt(11.0), 1e-12);
    EXPECT_EQ(error(), 0);
    // The centre is at Z4: the start is 4 away, but the end at X5 Z10 is sqrt(25 + 36), about 7.8.
    run("G0 X0 Z0\nG3 X5 W10 I0 K4 F1\nM30\n");
    EXPECT_EQ(error(), 1009);
    // The old code is cleared so that the 0 expected next belongs to the next run.
    image->channels[0].errorCode = 0;
    image->arcTolerance = 0;
    run("G0 X0 Z0\nG3 X5 W10 I0 K4 F1\nM30\n");
    EXPECT_EQ(error(), 0) << "a tolerance of 0 switches the check off";
    image->arcTolerance = 0.01;
    run("G0 X0 Z0\nG2 W0.001 R3 F1\nM30\n");
    EXPECT_EQ(error(), 1011);
}

TEST_F(OutputTest, FeedMoveWithoutFeedFailsAfterMoving) {
    const auto records = run("G0 X5 F0\nG1 X10\nM30\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(error(), 1010);
    // The program position has already advanced to 10 when the missing feed is found, although no
    // record came out for the move.
    EXPECT_DOUBLE_EQ(interp().programPosition[0], 10);
}

TEST_F(OutputTest, ThreadFeedFollowsThePath) {
    const auto records = run("G0 X20 Z0\nG32 X30 Z-40 F2\nM30\n");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].moveKind, 32);
    // F2 is the lead along Z. The path is sqrt(1700), about 41.23, for 40 of Z, so the feed along
    // the path is about 2.06.
    EXPECT_NEAR(records[1].feed, 2 * std::sqrt(10.0 * 10 + 40 * 40) / 40, 1e-12);
    EXPECT_DOUBLE_EQ(records[1].endPosition[2], -40);
}

class ChannelTest : public TurningFixture {};

TEST_F(ChannelTest, AtMostSevenBlocksPerQuery) {
    std::string program;
    for (int k = 1; k <= 9; ++k) program += "G1 X" + std::to_string(k) + " F1\n";
    load(program);
    DoQuery_NCChannel_GCodeBuffer(0, 0);
    // Nine moves and the record for the end of the file make ten: 7, then 3, then none.
    EXPECT_EQ(buffer->recordCount, 7);
    DoQuery_NCChannel_GCodeBuffer(0, 0);
    EXPECT_EQ(buffer->recordCount, 3);
    EXPECT_EQ(buffer->streamEnd, 1);
    DoQuery_NCChannel_GCodeBuffer(0, 0);
    EXPECT_EQ(buffer->recordCount, 0);
}

TEST_F(ChannelTest, ArcErrorInTheThirdBlock) {
    load("G0 X0 Z0\nG1 X1 F1\nG2 W10 R4\nG0 X9\n");
    DoQuery_NCChannel_GCodeBuffer(0, 0);
    // R4 is too small for a chord of 10, so the third block fails. The two good records before it
    // are still delivered, and the stream ends.
    EXPECT_EQ(buffer->recordCount, 2);
    EXPECT_EQ(buffer->streamEnd, 1);
    const NCChannelRecord& channel = image->channels[0];
    EXPECT_EQ(channel.errorCode, 1009);
    // errorBlock receives the path of the program file, not the text of the block.
    EXPECT_EQ(std::string(channel.errorBlock), (folder / "main.nc").string());
    EXPECT_EQ(channel.errorLine, 3);
    // The error code is 1000 plus the number of the message row.
    EXPECT_STREQ(channel.errorMessage, InterpreterMessage(9));
}

TEST_F(ChannelTest, SyncSecondBlockHoldsTheStream) {
    load("G0 X1\nM8\nG0 X2\n");
    DoQuery_NCChannel_GCodeBuffer(0, 0);
    EXPECT_EQ(buffer->recordCount, 2);
    EXPECT_EQ(buffer->stopLookAhead, 1);
    DoQuery_NCChannel_GCodeBuffer(0, 0);
    // Queries deliver nothing until the consumer clears stopLookAhead; then G0 X2 and the end
    // record follow.
    EXPECT_EQ(buffer->recordCount, 0);
    buffer->stopLookAhead = 0;
    DoQuery_NCChannel_GCodeBuffer(0, 0);
    EXPECT_EQ(buffer->recordCount, 2);
}

TEST_F(ChannelTest, OnlyChannelZeroIsServed) {
    load("G0 X1\n");
    // A reset of channel 0 would take over this path, so the unchanged one below shows that
    // channel 1 was ignored.
    store_text(image->channels[0].programPath, "elsewhere.nc");
    DoExecute_NCChannel_Reset(0, 1);
    EXPECT_EQ(std::string(interp().channelProgramPath), (folder / "main.nc").string());
    image->channels[0].errorCode = 5;
    DoExecute_NCChannel_CheckStart(0, 1);
    EXPECT_EQ(image->channels[0].errorCode, 5);
}

TEST_F(ChannelTest, CheckStartAfterAStopChecksAgain) {
    load("G0 X1\n");
    // CheckStart on channel 0 clears both the stop flag and this old code.
    image->channels[0].errorCode = 5;
    DoExecute_NCChannel_CheckStop(0, 0);
    EXPECT_TRUE(interp().checkStopped);
    DoExecute_NCChannel_CheckStart(0, 0);
    EXPECT_FALSE(interp().checkStopped);
    EXPECT_EQ(image->channels[0].errorCode, 0);
}

}  // namespace
}  // namespace nolvex::turning
