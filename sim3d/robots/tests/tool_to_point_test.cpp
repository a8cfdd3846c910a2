// Send the tool to a clicked point on the generated mill of the machines'
// fixture: only its stock answers.
#include <cstdio>

#include "platform/profile/profile.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/robots/robot_parts.h"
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

// The sample mill's own model, moved off home: its table carries the stock
// under X and Y, its head the tool under Z. The axes sent, run back through
// the motion as the control program does, put the tool's tip on the point
// clicked, wherever the table then takes that point.
TEST_F(ToolToPoint, TheSampleMillsAxesPutTheToolOnTheClickedPointOfItsStock) {
    const RwClump mill = RwReadShape("PELLION.RWX");
    ASSERT_NE(mill, 0u);
    koObjectData r = record("PELLION", 1);
    r.scale[0] = 1;
    r.productionLine[0] = 1;
    AttachObjectRecord(mill, r);
    RwAddClumpToScene(context.scene, mill);
    ASSERT_EQ(RegisterCellObject(context, mill, 1), 1);
    context.initState = kInitSendAll;
    spindle = RwFindTaggedClump(mill, 100);
    ASSERT_NE(spindle, 0u);
    fit_tool(mill);
    RwClumpBegin();
    RwSetTag(400);
    RwVertex(0, 0, 0);
    RwTranslateCTM(0, 0.0195f, 0);  // on the table's top
    RwBlock(0.06f, 0.02f, 0.04f);
    const RwClump work = RwClumpEnd();
    RwAddChildToClump(RwFindTaggedClump(mill, 2), work);
    command("CNCSETPOS 1 200000 -100000 -100000 0 0");  // X 20, Y -10, Z -10 mm
    RwV3d origin;
    RwGetClumpOrigin(work, &origin);
    const RwV3d local{0.012f, 0.0295f, -0.008f};  // a point of the stock's top
    const RwV3d clicked{origin.x + local.x, origin.y + local.y, origin.z + local.z};
    // The control program's 3D machine writes the axis count into the cell
    // file: the three-axis moves go only to a machine set up with three.
    replies().clear();
    for (const char* count : {"", "4"}) {
        platform::write_private_profile_string("Axes1", "NumAxes", count, context.sceneFile);
        EXPECT_EQ(SendMachineToolToScenePoint(context, 11, work, clicked), 0) << "NumAxes=" << count;
    }
    EXPECT_TRUE(replies().empty());
    platform::write_private_profile_string("Axes1", "NumAxes", "3", context.sceneFile);
    ASSERT_EQ(SendMachineToolToScenePoint(context, 11, work, clicked), 1);
    ASSERT_FALSE(replies().empty());
    long x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(replies().back().c_str(), "SETJOINT 1 %ld %ld %ld", &x, &y, &z), 3) << replies().back();
    // Micrometres of the links; the control mirrors X back and sends tenths.
    command("CNCSETPOS 1 " + std::to_string(-x * 10) + " " + std::to_string(y * 10) + " " + std::to_string(z * 10) +
            " 0 0");
    RwGetClumpOrigin(work, &origin);
    RwV3d min, max;
    ClumpExtent(tool, kExtentBox, &min, &max);
    EXPECT_NEAR((min.x + max.x) / 2, origin.x + local.x, 2e-5);
    EXPECT_NEAR((min.z + max.z) / 2, origin.z + local.z, 2e-5);
    EXPECT_NEAR(min.y, origin.y + local.y, 2e-5);
}

// The lathe's tool comes to the clicked place along the spindle and over the
// turned stock's top by the rule of the inclined cross slide; corners are a
// mill's.
TEST_F(ToolToPoint, TheLathesToolGoesToTheClickedPlaceAlongTheSpindle) {
    const RwClump lathe = RwReadShape("VDK3000.RWX");
    ASSERT_NE(lathe, 0u);
    AttachObjectRecord(lathe, record("3000VDK", 1));
    RwAddClumpToScene(context.scene, lathe);
    ASSERT_EQ(RegisterCellObject(context, lathe, 1), 1);
    context.initState = kInitSendAll;
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwTranslateCTM(0, -0.01f, 0);
    RwBlock(0.004f, 0.02f, 0.004f);  // its tip the lowest vertex, 0.02 below the turret
    const RwClump cutter = RwClumpEnd();
    RwAddChildToClump(RwFindTaggedClump(lathe, 100), cutter);
    ObjectRecord(lathe)->digitalInput = static_cast<std::int32_t>(cutter);
    RwClumpBegin();
    RwSetTag(400);
    RwVertex(0, 0, 0);
    RwBlock(0.08f, 0.04f, 0.04f);  // a stock of radius 0.02 round its origin
    const RwClump work = RwClumpEnd();
    RwAddChildToClump(RwFindTaggedClump(lathe, 4), work);
    command("CNCSETPOS 1 100000 -50000 0 0");  // Z 10, X -5 mm
    const auto lowest = [&] {
        RwV3d tip{0, 1e9f, 0};
        for (int n = 1; n <= RwGetClumpNumVertices(cutter); ++n) {
            RwV3d v;
            WorldVertex(cutter, n, v);
            if (v.y < tip.y) tip = v;
        }
        return tip;
    };
    const RwV3d before = lowest();
    RwV3d origin;
    RwGetClumpOrigin(work, &origin);
    const RwV3d clicked{origin.x + 0.015f, origin.y + 0.02f, origin.z};
    replies().clear();
    EXPECT_EQ(SendMachineToolToScenePoint(context, 12, work, clicked), 0);
    EXPECT_TRUE(replies().empty());
    ASSERT_EQ(SendMachineToolToScenePoint(context, 11, work, clicked), 1);
    ASSERT_FALSE(replies().empty());
    long z = 0, x = 0;
    ASSERT_EQ(std::sscanf(replies().back().c_str(), "SETJOINT 1 %ld %ld", &z, &x), 2) << replies().back();
    command("CNCSETPOS 1 " + std::to_string(-z * 10) + " " + std::to_string(x * 10) + " 0 0");
    const RwV3d after = lowest();
    EXPECT_NEAR(after.x, clicked.x, 2e-5);
    const float h = 0.02f, slant = 0.87035f;
    EXPECT_NEAR(after.y - before.y, h - h / slant + (origin.y + h - before.y) / slant, 2e-5);
}

}  // namespace
}  // namespace ko3d::test
