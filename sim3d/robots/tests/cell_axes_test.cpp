// The cell file's robot sections: robot slots, gripper fitting and its
// messages, the kinematics overrides of a type-2 gripper, the peripherals
// summary and the axis actions of conveyors and XY tables.
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/robots/cell_axes.h"
#include "sim3d/robots/gripper_fitting.h"
#include "sim3d/robots/robot_equipment_hooks.h"
#include "sim3d/robots/tests/robots_fixture.h"

namespace ko3d::test {
namespace {

// Fixture for tests that write cell file sections, run the readers and check slots, entries and
// the lines sent. Gripper setup changes rows of the shared kinematics table, so each test ends by
// restoring it.
class CellAxes : public RobotsFixture {
protected:
    void TearDown() override {
        ResetKinematicsTable();
        RobotsFixture::TearDown();
    }
    bool line_sent(const std::string& text) {
        // Searches all replies collected so far by substring, so a test needs only the distinctive
        // part of a line.
        for (const std::string& r : replies()) {
            if (r.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // The KO9 of the scene library's model, registered without a slot.
    RobotEntry& ko9(const char* name = "ROBOT9") {
        RwClumpBegin();
        RwVertex(0, 0, 0);
        robot = RwClumpEnd();
        // Each link hangs below the one before, giving a chain like a real arm; joints for which
        // the table has no tag above 0 are left out.
        RwClump link = joint_part(robot, GetKinematicsTag("KO9", 1));
        for (int n = 2; n <= 6; ++n) {
            const int tag = GetKinematicsTag("KO9", n);
            if (tag > 0) link = joint_part(link, tag);
        }
        koObjectData r = record("KO9", 51);
        std::snprintf(r.name, sizeof r.name, "%s", name);
        // The record is attached and the clump put in the scene before registration, and the entry
        // is looked up only after it.
        AttachObjectRecord(robot, r);
        RwAddClumpToScene(context.scene, robot);
        RegisterRobot(context, robot, r);
        return *FindRobotEntry(context, robot);
    }
};

TEST_F(CellAxes, RobotSectionsFillTheSlotsAndSkipMissingRobots) {
    build_ko4("ROBOTA", 1);
    // Emptied so that the later check on slot 1 proves the section filled it.
    SetSlotObject(context, 1, 0);
    write_cell("[Axes1]\nRobot=ROBOTA\n[Axes2]\nRobot=NOBODY\nAxis7=ROBOTA_LSB\n[Axes3]\nRobot=0\n");
    // Filled beforehand, because Robot=0 can only be shown to leave a slot alone if something is
    // in it.
    SetSlotObject(context, 3, robot);
    ReadAxesFromINI(context);
    EXPECT_EQ(SlotObject(context, 1), robot);
    EXPECT_EQ(SlotObject(context, 2), RwClump{0});
    EXPECT_EQ(SlotObject(context, 3), robot);  // "0" leaves the slot alone
    EXPECT_TRUE(line_sent("IDS_ReadAxesFromINIErrorRobotNotFound"));
    // The cell file written above has no ROBOTA_Gripper section, which gives this message.
    EXPECT_TRUE(line_sent("Not a valid gripper type at section ROBOTA_Gripper."));
    EXPECT_FALSE(line_sent("IDS_HandleAxisFunError"));  // no axes for the missing robot
}

TEST_F(CellAxes, ParallelGripperOnKo9SetsTheRowAndItsProbes) {
    RobotEntry& entry = ko9();
    write_cell("[ROBOT9_Gripper]\nType=2\nGripperCatNum=614\nDim614=40 30 20 50 20 10 0\nCheck=0010\n");
    SetupGrippers(context, entry);
    const KinematicsEntry* row = FindKinematicsRow("KO9");
    EXPECT_EQ(row->ShoulderHeight, 420000);
    EXPECT_EQ(row->ToolLength, 243500);
    EXPECT_EQ(entry.gripperKind, 2);
    EXPECT_EQ(entry.gripperLimit, 69999);
    ASSERT_NE(entry.fingers[0], RwClump{0});
    ASSERT_NE(entry.fingers[1], RwClump{0});
    EXPECT_TRUE(line_sent("IDS_CheckStrLengthIsSetDefault"));
    // Check=0010 has four digits; a fifth 0 is appended.
    EXPECT_EQ(std::string(entry.graspProbes), "00100");
    // The tool point lies 0.207 along -x of link 4.
    RwV3d tool;
    RwGetClumpVertex(entry.links[static_cast<std::size_t>(entry.jointCount - 2)], entry.toolPointVertex, &tool);
    EXPECT_NEAR(tool.x, -0.207f, 1e-6);
    // Impact slot 0 is finger A's first impact probe: K = 0.125 - Lb/2 - Lf.
    RwV3d probe;
    RwGetClumpVertex(entry.fingers[0], cell_state(context).impactSlots[0], &probe);
    // Lb = 40 mm and Lf = 50 mm from Dim614 give 0.125 - 0.02 - 0.05 = 0.055.
    EXPECT_NEAR(probe.x, 0.125f - 0.02f - 0.05f, 1e-6);
    EXPECT_NEAR(probe.y, 0.01f, 1e-6);
}

TEST_F(CellAxes, ParallelGripperRefusals) {
    struct Case {
        const char* type;
        std::string cell;
        std::string box;
    };
    // A number without dimensions, for 700 and 613 alike, and then a list of three values where
    // the accepted one above has seven.
    for (const Case& c :
         {Case{"KO9", "Type=2\nGripperCatNum=700\n", "Cannot find dimetions for gripper type #700."},
          Case{"KO9", "Type=2\nGripperCatNum=613\n", "Cannot find dimetions for gripper type #613."},
          Case{"KO9", "Type=2\nGripperCatNum=613\nDim613=1 2 3\n", "Wrong dimetions array for gripper type #613."}}) {
        SCOPED_TRACE(c.box);
        objectsHost.boxes.clear();
        ResetRobotTasks(context);
        RobotEntry& entry = ko9();
        write_cell("[ROBOT9_Gripper]\n" + c.cell);
        SetupGrippers(context, entry);
        ASSERT_FALSE(objectsHost.boxes.empty());
        EXPECT_EQ(objectsHost.boxes.back().text, "Internal Error:\n" + c.box);
        EXPECT_EQ(entry.gripperKind, 0);
        // Removed so that the next case can build its own ROBOT9.
        DestroySceneObject(robot);
    }
}

TEST_F(CellAxes, ConveyorCarriesItsPartsAndDropsThemPastItsEnd) {
    const RwClump conveyor = named_block("BELT1", "BELTCVO", {0, 0.3f, 0}, {0.9f, 0.02f, 0.1f}, 95);
    const RwClump part = named_block("P1", "BOX", {0, 0, 0}, {0.02f, 0.02f, 0.02f}, 96);
    // Taken out of the scene first, so that the part hangs only below the conveyor.
    RwRemoveClumpFromScene(part);
    RwAddChildToClump(conveyor, part);
    EXPECT_EQ(ConveyorAxisAction(context, conveyor, 0), 0);
    EXPECT_EQ(ConveyorAxisAction(context, conveyor, 300000), 1);
    EXPECT_NEAR(joint_element(part, 3, 0), 0.3f, 1e-6);
    EXPECT_EQ(RwGetClumpParent(part), conveyor);
    // Amounts add up: 0.3 m still lies on the belt, while 0.3 + 0.2 = 0.5 m is past its end, so
    // the part loses its parent but keeps its place in the world.
    ConveyorAxisAction(context, conveyor, 200000);
    EXPECT_EQ(RwGetClumpParent(part), RwClump{0});
    RwV3d at;
    RwGetClumpOrigin(part, &at);
    EXPECT_NEAR(at.x, 0.5f, 1e-5);
}

TEST_F(CellAxes, XyTableAxisLettersAndThePeripheralsLines) {
    build_ko4();
    named_block("KOXY1", "KOXY", {1, 0, 1}, {0.1f, 0.1f, 0.1f}, 97);
    HandleAxisFun(context, "KOXY1_Z", 1, 6);
    EXPECT_TRUE(line_sent("IDS_InvalidAxisTypeForXYTable"));
    // The letters pick the XY table's axis actions the welding equipment installs.
    static constexpr AxisAction first = [](SimWindowContext&, RwClump, std::int32_t) -> short { return 1; };
    static constexpr AxisAction second = [](SimWindowContext&, RwClump, std::int32_t) -> short { return 2; };
    robot_equipment_hooks().xyFirstAxis = first;
    robot_equipment_hooks().xySecondAxis = second;
    HandleAxisFun(context, "KOXY1_X", 1, 6);
    HandleAxisFun(context, "KOXY1_Y", 1, 7);
    // The hooks are shared, so they are cleared before an assertion can leave the test early; the
    // axes already hold their action pointers.
    robot_equipment_hooks() = {};
    EXPECT_NE(cell_state(context).extraAxes[1][6].object, RwClump{0});
    EXPECT_EQ(cell_state(context).extraAxes[1][6].action, first);
    EXPECT_EQ(cell_state(context).extraAxes[1][7].action, second);
    // The prefix takes 13 characters and the entries 26, 26 and 23. Two entries make 65, a third
    // would make 88 and break the limit of 79, hence two lines.
    const std::vector<std::string> lines =
        PeripheralLines({"Axis7: CONVEYORNUMBERONE. ", "Axis8: CONVEYORNUMBERTWO. ", "Axis9: ROTARYTABLEONE. "});
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
        EXPECT_LT(line.size(), 80u);
        EXPECT_EQ(line.rfind("Peripherals: ", 0), 0u);
    }
}

}  // namespace
}  // namespace ko3d::test
