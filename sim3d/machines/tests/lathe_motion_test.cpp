// The lathe routine on a generated QXT: chuck turns, the stock's slices
// turned down to the tool's outline, and the standing chuck's collision.
#include "sim3d/machines/tests/machines_fixture.h"

namespace ko3d::test {
namespace {

class LatheMotion : public MachinesFixture {
protected:
    // QXT's row: carriages 2 (x) and 3 (y), chuck 4 turning about x; the
    // turret 100 with eight stations; a tool whose sampled outline runs
    // 0.03 from the spindle axis between x = -0.02 and 0.02.
    RwClump build_lathe(int stations = 8) {
        RwClumpBegin();
        RwVertex(0, 0, 0);
        const RwClump root = RwClumpEnd();
        part(root, 2, {0.3f, 0, 0}, {0.01f, 0.01f, 0.01f});
        part(root, 3, {0.3f, 0, 0}, {0.01f, 0.01f, 0.01f});
        chuck = part(root, 4, {}, {});
        const RwClump turret = part(root, 100, {}, {});
        for (int s = 0; s < stations; ++s) part(turret, 101 + s, {}, {});
        RwClumpBegin();
        RwSetTag(101);
        for (float x : {-0.02f, -0.01f, 0.01f, 0.02f}) {
            RwVertex(x, 0.03f, 0);  // sampled: vertices 1, 3, 5, 7
            RwVertex(x, 0.06f, 0);
        }
        tool = RwClumpEnd();
        RwAddChildToClump(RwGetClumpChild(turret, 0), tool);
        koObjectData r = record("QXT", 1);
        r.digitalInput = static_cast<std::int32_t>(tool);
        AttachObjectRecord(root, r);
        RwAddClumpToScene(context.scene, root);
        // The stock: slices 401.. of radius 0.05 along x, 0.01 wide.
        RwClumpBegin();
        RwVertex(0, 0, 0);
        const RwClump workpiece = RwClumpEnd();
        const RwClump stockPart = part(workpiece, 400, {}, {});
        for (int i = 0; i < 4; ++i)
            slices.push_back(
                part(stockPart, 401 + i, {-0.015f + 0.01f * static_cast<float>(i), 0, 0}, {0.01f, 0.1f, 0.1f}));
        slices.push_back(part(stockPart, 405, {0.05f, 0, 0}, {0.01f, 0.1f, 0.1f}));
        RwAddClumpToScene(context.scene, workpiece);
        ObjectRecord(root)->linkedClump = static_cast<std::int32_t>(workpiece);
        RegisterCellObject(context, root, 1);
        write_cell("[DigitalI/O1]\nNumDChannels=1\nOUT1=QXT1 1 0\n");
        ReadDigitalIO(context);
        context.initState = kInitSendAll;
        return root;
    }
    RwClump chuck = 0, tool = 0;
    std::vector<RwClump> slices;
};

TEST_F(LatheMotion, TheTurningChuckTurnsTheSlicesDownToTheToolsOutline) {
    build_lathe();
    command("OUTPUT_DIGITAL 1 1");
    command("CNCSETPOS 1 0 0 100");
    const RwMatrix expected = RwCreateMatrix();
    RwRotateMatrix(expected, 1, 0, 0, 15, rwREPLACE);
    EXPECT_NEAR(joint_element(chuck, 1, 2), RwGetMatrixElement(expected, 1, 2), 1e-6);
    RwDestroyMatrix(expected);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(joint_element(slices[static_cast<std::size_t>(i)], 0, 0), 1, 1e-6);
        EXPECT_NEAR(joint_element(slices[static_cast<std::size_t>(i)], 1, 1), 0.6f, 1e-5);  // 20 d with d = 0.03
        EXPECT_NEAR(joint_element(slices[static_cast<std::size_t>(i)], 2, 2), 0.6f, 1e-5);
    }
    EXPECT_EQ(joint_element(slices[4], 1, 1), 1);  // beyond the outline
    EXPECT_TRUE(replies().empty());
}

TEST_F(LatheMotion, AStandingChuckThatMeetsTheToolIsReported) {
    build_lathe();
    command("CNCSETPOS 1 100 0 0");
    ASSERT_EQ(replies().size(), 1u);
    EXPECT_EQ(replies()[0], "IMPACTSETJOINT 1 0 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(joint_element(slices[0], 1, 1), 1);
}

TEST_F(LatheMotion, WithoutEightTurretStationsNothingIsTurned) {
    build_lathe(7);
    command("OUTPUT_DIGITAL 1 1");
    command("CNCSETPOS 1 0 0 100");
    EXPECT_EQ(joint_element(slices[0], 1, 1), 1);
}

}  // namespace
}  // namespace ko3d::test
