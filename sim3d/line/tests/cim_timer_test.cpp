// The move lists on a manual clock: strict list order, keys that wrap,
// the speed commands, and the joint appliers by kind.
#include <gtest/gtest.h>

#include <cmath>

#include "sim3d/engine/command_words.h"
#include "sim3d/line/cim_speed.h"
#include "sim3d/line/tests/line_fixture.h"

namespace ko3d::test {
namespace {

class CimTimerTest : public LineFixture {
protected:
    void SetUp() override {
        LineFixture::SetUp();
        ASSERT_EQ(load("line.O2B", "[General]\nSpeed=2\n[Objects]\nCount=2\n"
                                   "OB1=R1,KO9,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
                                   "OB2=X2,KOXY,2,0,1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"),
                  1);
        ASSERT_EQ(line_state(context).robots.count, 2);
        engine().lineWord = HandleLineWord;
    }
    std::uint32_t now() const { return platform::tick_count(); }
    static constexpr float kNoChange[5] = {};
};

TEST_F(CimTimerTest, NodesRunStrictlyInListOrder) {
    CimRobotEntry& ko9 = entry(0);
    const std::uint32_t t0 = now();
    const float turn[5] = {10, 0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(AddCimMove(context, ko9, turn, 0, t0 + 333u * i), 1);
    std::vector<std::uint32_t> gripTicks;
    cim_node_actions().grip = [&](SimWindowContext&, CimRobotEntry&, CimMoveNode&) {
        gripTicks.push_back(now());
        return 1;
    };
    ASSERT_EQ(AddCimGripperAction(context, ko9, kCimGrip, 90, nullptr, 0, 0, 0), 1);  // due at once, but last
    std::vector<std::size_t> left;
    for (int tick = 0; tick < 14; ++tick) {
        StepCim(context);
        left.push_back(ko9.moves.size());
        clock.advance(55);
    }
    // Keys must lie before now: the first runs on the second tick (55 ms).
    EXPECT_EQ(left[0], 4u);
    EXPECT_EQ(left[1], 3u);
    ASSERT_EQ(gripTicks.size(), 1u);
    EXPECT_GT(gripTicks[0], t0 + 666u);  // with the third motion, never before
    EXPECT_EQ(left.back(), 0u);
    EXPECT_EQ(StepCim(context), 0);  // nothing left to change
}

TEST_F(CimTimerTest, KeysPastTheCounterWrapStayInOrder) {
    // Bring the 32-bit tick count to just before it wraps.
    clock.advance((0xFFFFFF00u - now()) & 0xFFFFFFFFu);
    ASSERT_EQ(now(), 0xFFFFFF00u);
    EXPECT_FALSE(CimNodeDue(0x00000010u, now()));
    EXPECT_TRUE(CimNodeDue(0xFFFFFE00u, now()));
    EXPECT_TRUE(CimNodeDue(0, now()));
    CimRobotEntry& ko9 = entry(0);
    AddCimMove(context, ko9, kNoChange, 0, 0x00000010u);
    EXPECT_EQ(StepCim(context), 0);
    EXPECT_EQ(ko9.moves.size(), 1u);
    clock.advance(0x200);
    EXPECT_EQ(StepCim(context), 1);
    EXPECT_TRUE(ko9.moves.empty());
}

TEST_F(CimTimerTest, SpeedCommandsScaleMoveTimes) {
    EXPECT_EQ(ProcessProductionCommand(context, "SETSPEED 1 4"), 1);
    EXPECT_EQ(entry(0).timePerMove, 500);
    EXPECT_EQ(CimSpeedFactor(), 4);
    EXPECT_EQ(ProcessProductionCommand(context, "SETSPEED 1 0"), 0);
    EXPECT_EQ(entry(0).timePerMove, 500);
    EXPECT_EQ(CimSpeedFactor(), 4);
    EXPECT_EQ(ProcessProductionCommand(context, "GETSPEED 1"), 1);  // [General] Speed=2
    EXPECT_EQ(entry(0).timePerMove, 1000);
    EXPECT_EQ(entry(0).baseTimePerMove, 2000);
    EXPECT_EQ(CimSpeedFactor(), 4);
}

float joint_angle(RwClump link, int row, int column) {
    const RwMatrix m = RwScratchMatrix();
    RwGetClumpJointMatrix(link, m);
    return RwGetMatrixElement(m, row, column);
}

TEST_F(CimTimerTest, AppliersTurnAndMoveLinksByKind) {
    // KO9 (kind 9): link 1 turns about its axis code 2 (y) by value 1; the
    // base part moves along z by the amount.
    CimRobotEntry& ko9 = entry(0);
    CimMoveNode node;
    node.values[0] = 90;
    node.amount = 0.25f;
    ApplyCimMoveNode(ko9, node);
    EXPECT_NEAR(joint_angle(ko9.links[0], 0, 0), 0, 1e-5);  // cos 90
    EXPECT_NEAR(joint_angle(ko9.links[0], 0, 2), -1, 1e-5);  // -sin 90
    EXPECT_NEAR(joint_angle(ko9.basePart, 3, 2), 0.25f, 1e-6);
    // KOXY (kind 2): link 1 along z by value 1, link 2 along x by value 2.
    CimRobotEntry& koxy = entry(1);
    CimMoveNode slide;
    slide.values[0] = 0.1f;
    slide.values[1] = -0.2f;
    ApplyCimMoveNode(koxy, slide);
    ApplyCimMoveNode(koxy, slide);
    EXPECT_NEAR(joint_angle(koxy.links[0], 3, 2), 0.2f, 1e-6);
    EXPECT_NEAR(joint_angle(koxy.links[1], 3, 0), -0.4f, 1e-6);
}

}  // namespace
}  // namespace ko3d::test
