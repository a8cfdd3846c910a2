// The milling interpreter's G words: a decimal that is none of the dialect's
// codes is ignored, never run as the whole code beside it.
#include "Lib/Nolvex/tests/turning_fixture.h"

namespace nolvex::turning {
namespace {

using MillGWordTest = testing::TurningFixture;

TEST_F(MillGWordTest, OtherDecimalsAreIgnored) {
    // G81.5 would drill under G81 and G01.5 would feed under G01; both
    // blocks are rapids of the G00 in force instead.
    const auto records = run("G90 G00 X0 Y0 Z10\nG81.5 X1 Y1 Z-5 R1 F100\nG01.5 X5\nM30\n");
    EXPECT_EQ(error(), 0);
    ASSERT_EQ(records.size(), 4u);
    for (const InterpreterRecord& r : records) EXPECT_EQ(r.group[9], 80);
    EXPECT_EQ(records[1].moveKind, 0);
    EXPECT_DOUBLE_EQ(records[1].endPosition[2], -5);
    EXPECT_EQ(records[2].moveKind, 0);
    EXPECT_DOUBLE_EQ(records[2].endPosition[0], 5);
}

TEST_F(MillGWordTest, TheDialectsDecimalsStillSwitch) {
    const auto records = run("G51.1 X10\nG90 G01 X15 F100\nG50.1 X0\nG01 X15\nM30\n");
    EXPECT_EQ(error(), 0);
    ASSERT_GE(records.size(), 4u);
    EXPECT_DOUBLE_EQ(records[1].endPosition[0], 5);
    EXPECT_EQ(records[1].group[19], 121);
    EXPECT_DOUBLE_EQ(records[3].endPosition[0], 15);
    EXPECT_EQ(records[3].group[19], 120);
}

}  // namespace
}  // namespace nolvex::turning
