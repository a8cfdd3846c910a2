// Cycles whose words would make them step for ever end after a bounded
// number of steps at the point they must reach.
#include <gtest/gtest.h>

#include "Lib/Nolvex/tests/turning_fixture.h"

namespace nolvex::turning::testing {
namespace {

class CycleEndTest : public TurningFixture {};

TEST_F(CycleEndTest, DegenerateWordsStillEndTheCycle) {
    struct Case {
        const char* name;
        const char* program;
        size_t maxRecords;
        double x, z;  // where the last move ends
    };
    const Case cases[] = {
        {"G83 without a peck depth drills in one feed", "G17 G0 X0 Z5\nG98 G83 X0 Z-4 R0 F0.1\nG80\nM30\n", 8, 0, 5},
        {"G74 without peck and step", "G0 X0 Z2\nG74 R0\nG74 X4 Z-8 P0 Q0 F0.1\nM30\n", 16, 4, 2},
        {"G76 without finishing passes", "G0 X30 Z5\nG76 P001060 Q100 R0.05\nG76 X20 Z-20 P1000 Q400 F2\nM30\n", 60, 30,
         5},
        {"G76 without a minimum depth", "G0 X30 Z5\nG76 P011060 Q0 R0.05\nG76 X20 Z-20 P1000 Q400 F2\nM30\n", 80, 30,
         5},
    };
    for (const Case& c : cases) {
        const auto records = run(c.program);
        EXPECT_EQ(error(), 0) << c.name;
        ASSERT_GE(records.size(), 2u) << c.name;
        EXPECT_LE(records.size(), c.maxRecords) << c.name;
        const InterpreterRecord& last = records[records.size() - 2];
        EXPECT_DOUBLE_EQ(last.endPosition[0], c.x) << c.name;
        EXPECT_DOUBLE_EQ(last.endPosition[2], c.z) << c.name;
    }
}

}  // namespace
}  // namespace nolvex::turning::testing
