// Which configuration a CNC machine model is built in, from its scene file
// and the window mode, and the vise or chuck a stand-alone machine keeps.
#include "sim3d/machines/tests/machines_fixture.h"

namespace ko3d::test {
namespace {

using MachineModels = MachinesFixture;

TEST_F(MachineModels, TheRobotControllerMakesMachinesRobotDrivenFromThenOn) {
    write_cell("[Axes1]\nRobot=robot1\n");
    EXPECT_TRUE(ChooseMachineConfiguration(context, "QXT", kModeCellSimulation));
    EXPECT_EQ(machine_flags().RobotDrivenMachine, 1);
    write_cell("[Axes1]\nRobot=\n");
    EXPECT_TRUE(ChooseMachineConfiguration(context, "PELLION", kModeProcessControl));
    EXPECT_TRUE(ChooseMachineConfiguration(context, "3000VDK", kModeCellSimulation));
    EXPECT_EQ(machine_flags().RobotDrivenMachine, 1);  // never back to 0
}

TEST_F(MachineModels, StandAloneMachinesKeepTheirViseOrChuck) {
    struct Case {
        const char* type;
        int mode;
        const char* cell;
        bool robotDriven;
        int kind, accessory;
    };
    const Case cases[] = {
        {"3000VDK", kModeCellSimulation, "[General]\nChuckType=2\nChuckACC=-1\n[Axes1]\nViseType=3\n", false, 3, 0},
        {"3000VDK", kModeCellSimulation, "[General]\nChuckType=2\nChuckACC=1\n", false, 2, 1},
        {"QXM", kModeCellSimulation, "[General]\nViseType=2\nViseACC=4\n", false, 2, 4},
        {"PELLION", kModeKelvast, "[General]\nViseType=2\nViseACC=4\n[Axes1]\nViseType=3\nViseACC=1\n", false, 3, 1},
        {"QXT", kModeCimSimulation, "[General]\nChuckType=2\nChuckACC=1\n", true, 0, 0},
        {"TARKROUTER", kModeCellSimulation, "", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ResetMachineFlags();
        write_cell(c.cell);
        EXPECT_EQ(ChooseMachineConfiguration(context, c.type, c.mode), c.robotDriven);
        EXPECT_EQ(machine_flags().ViseKind, c.kind);
        EXPECT_EQ(machine_flags().ViseAccessory, c.accessory);
        EXPECT_EQ(machine_flags().RobotDrivenMachine, 0);
    }
}

}  // namespace
}  // namespace ko3d::test

namespace ko3d::test {
namespace {

TEST_F(MachineModels, ARobotDrivenQxtMarksItsToolStations) {
    write_cell("[Axes1]\nRobot=robot1\n");
    const RwClump qxt = create(record("QXT", 1));
    ASSERT_NE(qxt, 0u);
    EXPECT_EQ(machine_flags().RobotDrivenMachine, 1);
    for (int tag : {111, 113, 115, 117}) {
        const RwClump marker = RwFindTaggedClump(qxt, tag);
        ASSERT_NE(marker, 0u) << tag;
        EXPECT_EQ(RwGetClumpParent(marker), RwFindTaggedClump(qxt, tag - 10));
        RwReal r, g, b;
        RwGetPolygonColor(RwGetClumpPolygon(marker, 0), &r, &g, &b);
        EXPECT_NEAR(r, 0.8f, 1e-6);
        EXPECT_NEAR(b, 0, 1e-6);
    }
    EXPECT_GT(ObjectRecord(qxt)->approachVertex, 0);
}

TEST_F(MachineModels, PellionGetsItsSpindleViseAndChangerWhenRobotDriven) {
    write_cell("[Axes1]\nRobot=ROBOT1\n");
    const RwClump robotDriven = create(record("PELLION", 1));
    ASSERT_NE(robotDriven, 0u);
    EXPECT_NE(RwFindTaggedClump(robotDriven, 101), 0u);
    EXPECT_NE(RwFindTaggedClump(robotDriven, 200), 0u);
    EXPECT_EQ(RwGetClumpState(RwFindTaggedClump(robotDriven, 314)), rwOFF);
    EXPECT_EQ(RwFindTaggedClump(robotDriven, 61), 0u);
    // Stand-alone (a fresh control): the bellows stay, the vise comes from the scene.
    ResetMachineFlags();
    write_cell("[Axes1]\nViseType=2\nViseACC=1\n");
    const RwClump standAlone = create(record("PELLION", 2), 2, 0, 0);
    ASSERT_NE(standAlone, 0u);
    EXPECT_NE(RwFindTaggedClump(standAlone, 61), 0u);
    EXPECT_EQ(RwFindTaggedClump(standAlone, 200), 0u);
    EXPECT_EQ(machine_flags().ViseKind, 2);
    EXPECT_EQ(machine_flags().ViseAccessory, 1);
}

}  // namespace
}  // namespace ko3d::test

namespace ko3d::test {
namespace {

TEST_F(MachineModels, MillsFitTheirGuardsPinsHoldersAndVisesByConfiguration) {
    // A QXM in a production line: guard and pin, no vise, no approach vertex.
    engine().mode = kModeCimSimulation;
    const RwClump qxm = create(record("QXM", 1));
    ASSERT_NE(qxm, 0u);
    EXPECT_NE(RwFindTaggedClump(qxm, 112), 0u);
    EXPECT_EQ(RwFindTaggedClump(qxm, 200), 0u);
    EXPECT_EQ(ObjectRecord(qxm)->approachVertex, 0);
    EXPECT_EQ(RwGetClumpParent(RwFindTaggedClump(qxm, 11)), qxm);  // the guard in place of part 11
    // A TARKROUTER in the cell is the bare model.
    engine().mode = kModeCellSimulation;
    const RwClump router = create(record("TARKROUTER", 2), 1, 0, 0);
    ASSERT_NE(router, 0u);
    EXPECT_EQ(RwFindTaggedClump(router, 112), 0u);
    // A stand-alone 1000VDR hides its doors and loses part 180.
    const RwClump vdr = create(record("1000VDR", 3), 2, 0, 0);
    ASSERT_NE(vdr, 0u);
    EXPECT_EQ(RwGetClumpState(RwFindTaggedClump(vdr, 71)), rwOFF);
    EXPECT_EQ(RwFindTaggedClump(vdr, 180), 0u);
    EXPECT_NE(RwFindTaggedClump(vdr, 61), 0u);
    // With the robot controller named, an SVDR gets the robot's vise and its tool holder.
    write_cell("[Axes1]\nRobot=Robot1\n");
    const RwClump svdr = create(record("SVDR", 4), 3, 0, 0);
    ASSERT_NE(svdr, 0u);
    EXPECT_NE(RwFindTaggedClump(svdr, 200), 0u);
    const RwClump pin = RwFindTaggedClump(svdr, 111);
    ASSERT_NE(pin, 0u);
    const RwClump holder = RwGetClumpParent(pin);
    EXPECT_EQ(RwGetClumpTag(holder), 100);
    EXPECT_EQ(RwGetClumpParent(holder), RwFindTaggedClump(svdr, 4));
    EXPECT_EQ(RwFindTaggedClump(svdr, 61), 0u);
    // The other firm's lathe in its one configuration.
    const RwClump turn = create(record("PCTURN", 5), 4, 0, 0);
    ASSERT_NE(turn, 0u);
    EXPECT_EQ(RwGetClumpState(RwFindTaggedClump(turn, 53)), rwOFF);
    EXPECT_NEAR(joint_element(RwFindTaggedClump(turn, 22), 3, 2), -0.03f, 1e-6);
    EXPECT_GT(ObjectRecord(turn)->approachVertex, 0);
}

}  // namespace
}  // namespace ko3d::test
