// JOINT, J, SETAXISTOZERO and the replies of the robots, on a KO4 of
// tagged boxes whose link transforms and joint store are read back.
#include <vector>

#include "sim3d/robots/robot_replies.h"
#include "sim3d/robots/tests/robots_fixture.h"

namespace ko3d::test {
namespace {

using JointCommands = RobotsFixture;

// The changes an extra axis was handed, in order.
std::vector<std::int32_t>& axis_deltas() {
    static std::vector<std::int32_t> deltas;
    return deltas;
}
short record_delta(SimWindowContext&, RwClump, std::int32_t delta) {
    axis_deltas().push_back(delta);
    return delta != 0;
}

TEST_F(JointCommands, JointTurnsTheLinksAndStoresTheValues) {
    build_ko4();
    command("JOINT 1 90000 0 0 0 10000");
    const RwMatrix expected = RwCreateMatrix();
    RwRotateMatrix(expected, 0, 1, 0, 90, rwREPLACE);
    const RwClump link1 = RwFindTaggedClump(robot, 6);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(joint_element(link1, r, c), RwGetMatrixElement(expected, r, c), 1e-6);
    }
    RwRotateMatrix(expected, 1, 0, 0, -10, rwREPLACE);
    EXPECT_NEAR(joint_element(hand, 1, 2), RwGetMatrixElement(expected, 1, 2), 1e-6);
    RwDestroyMatrix(expected);
    EXPECT_EQ(store()[0], 90000);
    EXPECT_EQ(store()[4], 10000);
}

TEST_F(JointCommands, ExtraAxesGetTheChangeAndJClearsValuesSevenAndEight) {
    build_ko4();
    cell_state(context).extraAxes[1][6] = {0, robot, record_delta};
    axis_deltas().clear();
    command("JOINT 1 0 0 0 0 0 0 5000");
    command("JOINT 1 0 0 0 0 0 0 5000");   // repeated: no change
    command("J 1 0 0 0 0 0 0 7000 7000");  // J: value 7 is taken as 0
    command("JOINT 1 0 0 0 0 0 0 4000");
    command("SETAXISTOZERO 1 7");
    command("JOINT 1 0 0 0 0 0 0 4000");  // the full value once the axis was zeroed
    EXPECT_EQ(axis_deltas(), (std::vector<std::int32_t>{5000, 0, -5000, 4000, 4000}));
}

TEST_F(JointCommands, SetAxisToZeroRefusesOtherAxesAndJointNeedsARobot) {
    build_ko4();
    context.initState = kInitSendAll;
    command("SETAXISTOZERO 1 3");
    ASSERT_FALSE(replies().empty());
    EXPECT_EQ(replies().back(), "LINEMSG CannotProcess");  // the key stands for the text without a language file
    const RwClump table = named_block("TABLE9", "TABLE", {2, 0.4f, 2}, {0.1f, 0.1f, 0.1f}, 70);
    SetSlotObject(context, 2, table);
    JointValues values{};
    EXPECT_EQ(HandleJointCommand(context, 2, values), 0);
    EXPECT_NE(replies().back().find("CannotFindRobot"), std::string::npos) << replies().back();
    EXPECT_EQ(HandleJointCommand(context, 3, values), 0);  // an empty slot says nothing
}

TEST_F(JointCommands, SetJointTruncatesTowardZero) {
    const float angles[9] = {1234.9f, -1234.9f, 0.5f, -0.5f, 90000, 0, 7, 8, 9};
    EXPECT_EQ(SetJointText(angles), "SETJOINT 1 1234 -1234 0 0 90000 0 7 8 \r\n");
    EXPECT_EQ(SetGripperText(69999, 0), "SETGRIPPER 1 69.999000 0 ");
}

TEST_F(JointCommands, ReinitByInitState) {
    struct Case {
        int state;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{kInitSendJointsOnly, {"REINIT 1 1 1", "GETJOINT 1"}},
                          Case{kInitSendAll, {"REINIT 1 1 1"}}, Case{kInitSendNothing, {}}}) {
        SCOPED_TRACE(c.state);
        replies().clear();
        context.initState = c.state;
        SendReinit(context);
        EXPECT_EQ(replies(), c.expected);
    }
}

}  // namespace
}  // namespace ko3d::test
