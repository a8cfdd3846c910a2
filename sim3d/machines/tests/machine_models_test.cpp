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
