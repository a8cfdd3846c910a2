// The welding cell's equipment: the set-up's requirements, the gun's
// tolerances, taking and returning it, and the XY table's axes.
#include "sim3d/kinematics/geometry.h"
#include "sim3d/welding/tests/welding_fixture.h"
#include "sim3d/welding/weld_jigs.h"

namespace ko3d::test {
namespace {

// The cases bracket each limit from both sides. Strict takes 2 degrees and 2 mm but refuses 4
// degrees or 4 mm; otherwise 4 degrees and 8 mm together still pass, while 6 degrees or 11 mm
// alone fail. The last two rows hold the angle to a full turn: 360 matches 0 and -3 matches 357.
TEST(GunTolerance, StrictWhileTheHostProgramRuns) {
    struct Case {
        float flange, target, distance;
        bool strict, within;
    } cases[] = {{2, 0, 0.002f, true, true},    {4, 0, 0.002f, true, false}, {0, 0, 0.004f, true, false},
                 {4, 0, 0.008f, false, true},  {6, 0, 0, false, false},     {0, 0, 0.011f, false, false},
                 {360, 0, 0, true, true},      {-3, 357, 0.0f, true, true}};
    for (const Case& k : cases) {
        EXPECT_EQ(WithinGunTolerance(k.flange, k.target, {0, 0, 0}, {k.distance, 0, 0}, k.strict), k.within)
            << k.flange << " " << k.target << " " << k.distance << " " << k.strict;
    }
}

class Equipment : public WeldingFixture {};

TEST_F(Equipment, TheCellNeedsItsRobotMachineAndGun) {
    EXPECT_TRUE(state().cellReady);
    EXPECT_NE(state().equipment.flames, 0u);
    EXPECT_NE(state().equipment.hoseBoom, 0u);
    EXPECT_EQ(state().settings.wireSpeed, 45);
    // The fixture's set-up has left cellReady true, so running it again without the gun must clear
    // the flag as well as return 0.
    DestroySceneObject(gun);
    EXPECT_EQ(SetupWeldingCell(context), 0);
    EXPECT_FALSE(state().cellReady);
}

TEST_F(Equipment, TheRobotTakesTheGunAtItsGripPointAndPutsItBack) {
    RobotEntry& robot = *EntryOfSlot(context, 1);
    // The gun stands with its grip point 2 mm from the flange's tool point.
    RwV3d t, g;
    ASSERT_TRUE(WorldVertex(hand, state().equipment.flangeToolPoint, t));
    // The gun's record keeps the index of its grip vertex in `capacity`.
    ASSERT_TRUE(WorldVertex(gun, ObjectRecord(gun)->capacity, g));
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, t.x - g.x + 0.002f, t.y - g.y, t.z - g.z, rwREPLACE);
    // The offset t - g is measured in world space, so it has to be applied after the gun's present
    // transform; rwREPLACE here would lose where the gun stands and how it is turned.
    RwTransformClump(gun, m, rwPOSTCONCAT);
    replies().clear();
    ASSERT_EQ(TakeWeldGun(context, robot), 1);
    EXPECT_EQ(robot.weldGun, 1);
    // The entry counts the opening in thousandths of the unit the reply prints: 19000 here,
    // 19.000000 there.
    EXPECT_EQ(robot.gripperOpening, 19000);
    EXPECT_EQ(GetRootClump(gun), robot.clump);
    EXPECT_EQ(replies().back(), "SETGRIPPER 1 19.000000 0 ");
    // Back over the stand: 5 cm above the hook puts it down, 9 cm does not.
    for (const auto& [above, back] : {std::pair{0.09f, 0}, std::pair{0.05f, 1}}) {
        RwV3d s;
        ASSERT_TRUE(WorldVertex(state().equipment.stand, state().equipment.standHook, s));
        ASSERT_TRUE(WorldVertex(hand, state().equipment.flangeToolPoint, t));
        // The stand is moved instead of the robot, and its hook is read anew in each pass. The
        // first pass leaves the hook 9 cm below the tool point, so the second raises the stand by
        // 0.09 - 0.05 = 0.04 m.
        RwTranslateMatrix(m, t.x - s.x, t.y - s.y - above, t.z - s.z, rwREPLACE);
        RwTransformClump(state().equipment.stand, m, rwPOSTCONCAT);
        EXPECT_EQ(ReturnWeldGun(context, robot), back) << above;
    }
    EXPECT_EQ(robot.weldGun, 0);
    EXPECT_NE(GetRootClump(gun), robot.clump);
    // It hangs where the stand stands, in the stand's frame.
    RwV3d on, stand;
    RwGetClumpOrigin(gun, &on);
    RwGetClumpOrigin(state().equipment.stand, &stand);
    EXPECT_NEAR(PointDistance(on, stand), 0, 1e-5);
}

TEST_F(Equipment, AGripperHoldingTheGunOpensOnlyOverTheStand) {
    // Setting the field is enough for the entry to count as holding the gun; the gun itself is not
    // taken, and no stand is brought under it.
    EntryOfSlot(context, 1)->weldGun = 1;
    command("GRIPPER 1 0");
    EXPECT_EQ(lines().back(), "ErrorCannotOpenGripper");
    EXPECT_EQ(EntryOfSlot(context, 1)->weldGun, 1);
}

TEST_F(Equipment, TheXyTableMovesItsLinksByTheDeltaInMicrometres) {
    const RwClump table = create(record("KOXY", 30, "XY1"), 2, 0, 2);
    ASSERT_NE(table, 0u);
    // An axis move needs the table's registered entry: before RegisterCellObject the same call
    // returns 0 and reports the table as not found.
    EXPECT_EQ(XyTableFirstAxis(context, table, 500000), 0);
    EXPECT_EQ(lines().back(), "Cannot find XY Table on task list.");
    ASSERT_EQ(RegisterCellObject(context, table, 2), 2);
    const RobotEntry& entry = *FindRobotEntry(context, table);
    ASSERT_EQ(XyTableFirstAxis(context, table, 500000), 1);
    ASSERT_EQ(XyTableFirstAxis(context, table, 500000), 1);
    EXPECT_NEAR(translation(entry.links[0]).z, 1.0f, 1e-6);  // the moves add up
    ASSERT_EQ(XyTableSlideAxis(context, table, 500000), 1);
    // The slide axis and the second axis drive the same link in opposite directions: 500000
    // micrometres take it to x = -0.5 m, and the same delta on the second axis brings it back to
    // 0.
    EXPECT_NEAR(translation(entry.links[1]).x, -0.5f, 1e-6);
    ASSERT_EQ(XyTableSecondAxis(context, table, 500000), 1);
    EXPECT_NEAR(translation(entry.links[1]).x, 0, 1e-6);
}

}  // namespace
}  // namespace ko3d::test

namespace ko3d::test {
namespace {

class Jigs : public WeldingFixture {
protected:
    // A loose box hanging over the jig, centred at a point of the jig's frame.
    RwClump box_over(RwClump jig, RwV3d at, int id) {
        RwV3d origin;
        RwGetClumpOrigin(jig, &origin);
        RwClumpBegin();
        // This vertex goes in before the translation, so it stays at the clump's origin while the
        // block is lifted by half its 1 cm height to rest on that origin.
        RwVertex(0, 0, 0);
        RwTranslateCTM(0, 0.005f, 0);
        RwBlock(0.04f, 0.01f, 0.04f);
        const RwClump b = RwClumpEnd();
        const RwMatrix m = RwScratchMatrix();
        // Only the jig's origin is added, not its rotation, so `at` runs along the world's axes
        // and matches the jig's frame only while the jig is not turned.
        RwTranslateMatrix(m, origin.x + at.x, origin.y + at.y, origin.z + at.z, rwREPLACE);
        RwTransformClump(b, m, rwREPLACE);
        AttachObjectRecord(b, record("WPLATE1", id));
        RwAddClumpToScene(context.scene, b);
        return b;
    }
};

TEST_F(Jigs, ClampTwoOfAWeldJigTakesTwoPlatesAndRefusesAThird) {
    const RwClump jig = create(record("WELDJIG1", 40), 2, 0, 2);
    ASSERT_NE(jig, 0u);
    const RwClump clamp2 = RwFindTaggedClump(jig, 2), clamp3 = RwFindTaggedClump(jig, 3);
    const struct {
        float x;
        short seated;
        RwClump clamp;
    } drops[] = {{0.1f, 1, clamp2}, {0.1f, 1, clamp2}, {0.1f, 0, 0}, {-0.1f, 1, clamp3}, {-0.1f, 0, 0}};
    int id = 50;
    for (const auto& drop : drops) {
        const RwClump plate = box_over(jig, {drop.x, 0.08f, 0}, ++id);
        EXPECT_EQ(PlacePartInWeldJig(context, jig, plate), drop.seated) << id;
        if (drop.seated) {
            // A seated plate hangs under its clamp in the clump hierarchy, so the parent shows
            // which clamp took it.
            EXPECT_EQ(RwGetClumpParent(plate), drop.clamp) << id;
        }
    }
    EXPECT_EQ(RwGetClumpState(RwFindTaggedClump(jig, 12)), rwOFF);  // the markers are hidden again
    EXPECT_EQ(PlacePartInWeldJig(context, jig, box_over(jig, {0.5f, 0.08f, 0.5f}, 70)), 0);  // beside the jig
}

}  // namespace
}  // namespace ko3d::test
