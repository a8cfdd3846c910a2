// The demo line's script, run as a host sends it: every line echoed and
// nothing refused, and the scene it leaves (the part on the template, the
// palettes at their stations, the template marked in error, the mill
// working, the tower's template stored in its bin).
#include <gtest/gtest.h>

#include <fstream>

#include "sim3d/cim/cim_places.h"
#include "sim3d/cim/tests/cim_fixture.h"

namespace ko3d::test {
namespace {

class CimDemoScriptTest : public CimFixture {};

TEST_F(CimDemoScriptTest, TheSampleScriptRunsOnTheSampleLine) {
    const std::string folder = KO3D_SAMPLE_DIR;
    ASSERT_EQ(load("DemoLine.O2B", read_file(folder + "/DemoLine.O2B")), 1);
    messages();
    std::ifstream script(folder + "/DemoLine.txt");
    std::vector<std::string> lines, sent;
    for (std::string line; std::getline(script, line);) {
        if (line.empty()) continue;
        lines.push_back(line);
        run(line);
        for (int i = 0; i < 200 && (!entry(0).moves.empty() || !entry(1).moves.empty()); ++i) {
            clock.advance(55);
            StepCim(context);
        }
        for (const std::string& m : messages()) sent.push_back(m);
    }
    EXPECT_EQ(sent, lines);  // echoes only: no refusal, no message
    EXPECT_EQ(RwGetClumpParent(object(5)), object(6));
    const RwClump conveyor = FindLineObject(context, 20);
    EXPECT_NE(RwFindTaggedClump(conveyor, 10001), 0);
    EXPECT_NE(RwFindTaggedClump(conveyor, 10002), 0);
    EXPECT_NE(RwFindTaggedClump(object(6), 990), 0);
    // The mill shows its working picture on its screen: the polygon tagged 1
    // of the model it was built around.
    ASSERT_EQ(RwGetClumpNumChildren(object(7)), 1);
    const RwPolygon screen = RwFindTaggedPolygon(RwGetClumpChild(object(7), 0), 1);
    ASSERT_NE(screen, 0);
    EXPECT_EQ(RwGetPolygonTexture(screen), RwReadTexture("MILL_S1.BMP"));
    // The tower (10) took template 8 from its buffer into bin 3.
    EXPECT_EQ(RwGetClumpParent(object(8)), object(10));
    DevicePlace bin;
    ASSERT_NE(GetDevicePlace(context, 10, 3, bin), 0);
    const RwMatrix joint = RwCreateMatrix();
    RwGetClumpJointMatrix(object(8), joint);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(RwGetMatrixElement(joint, 3, axis), bin.position[axis], 1e-5);
    RwDestroyMatrix(joint);
}

}  // namespace
}  // namespace ko3d::test
