// Send the tool to a clicked point on the generated mill of the machines'
// fixture: only its stock answers.
#include "sim3d/robots/tests/robots_fixture.h"
#include "sim3d/robots/tool_to_point.h"

namespace ko3d::test {
namespace {

using ToolToPoint = RobotsFixture;

TEST_F(ToolToPoint, OnlyAClickOnTheStockSendsTheAxes) {
    const RwClump mill = ready_mill();
    fit_tool(mill);
    fit_stock(mill);
    replies().clear();
    EXPECT_EQ(SendMachineToolToScenePoint(context, 11, RwFindTaggedClump(mill, 2), {0.4f, 0.05f, 0}), 0);
    EXPECT_EQ(SendMachineToolToScenePoint(context, 11, 0, {0, 0, 0}), 0);
    EXPECT_TRUE(replies().empty());
    ASSERT_EQ(SendMachineToolToScenePoint(context, 11, stock, {0, kStockTop, 0}), 1);
    ASSERT_FALSE(replies().empty());
    // The tool's tip stands kToolLength above the stock's top: the head comes down by that.
    long x = 0, z = 0, y = 0;
    ASSERT_EQ(std::sscanf(replies().back().c_str(), "SETJOINT 1 %ld %ld %ld", &x, &z, &y), 3) << replies().back();
    EXPECT_NEAR(y, -50000, 2);  // float metres to micrometres, truncated
}

}  // namespace
}  // namespace ko3d::test
