// Grasp centring and what parts land on or are taken from, on the boxed
// KO4: its fingers stand 0.04 apart across z with one grasp probe each at
// the hand's height, so every gap and shift below is computed by hand.
#include <array>
#include <cmath>
#include <string>

#include "sim3d/machines/task_kinds.h"
#include "sim3d/machines/task_timeline.h"
#include "sim3d/robots/feeders.h"
#include "sim3d/robots/grasping.h"
#include "sim3d/robots/gripper_motion.h"
#include "sim3d/robots/part_supports.h"
#include "sim3d/robots/tests/robots_fixture.h"

namespace ko3d::test {
namespace {

class PartSupports : public RobotsFixture {
protected:
    // Grasp probe 1 of each finger at its centre, the gripper wide open.
    RobotEntry& open_robot() {
        RobotEntry& entry = build_ko4();
        entry.gripperOpening = 69999;
        for (const RwClump finger : {fingerA, fingerB})
            entry.graspVertex = RwAddVertexToClump(finger, 0, 0, finger == fingerA ? -0.02f : 0.02f);
        std::copy_n("10000", 6, entry.graspProbes);
        return entry;
    }
    // A named block whose origin stands at `at`, its block at `centre` in its own frame.
    RwClump placed(const char* name, const char* type, RwV3d at, RwV3d centre, RwV3d size, int intId) {
        const RwClump c = named_block(name, type, centre, size, intId);
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, at.x, at.y, at.z, rwREPLACE);
        RwTransformClumpJoint(c, m, rwREPLACE);
        return c;
    }
    static RwV3d world_origin(RwClump clump) {
        RwV3d at;
        RwGetClumpOrigin(clump, &at);
        return at;
    }
    // An input channel of controller 1 bound to an object with a type.
    DigitalChannel& bound_input(int channel, RwClump object, int type) {
        DigitalChannel& input = cell_state(context).channels[1].inputs[static_cast<std::size_t>(channel)];
        input = {};
        input.state = kChannelOff;
        input.object = object;
        input.type = static_cast<std::int16_t>(type);
        return input;
    }
    // Controller 1's inputs bound as a cell file's section lists them, with
    // the host listening (INIT state 1) and its earlier replies dropped.
    void bind_inputs(int count, const std::string& lines) {
        write_cell("[DigitalI/O1]\nNumDChannels=" + std::to_string(count) + "\n" + lines);
        ReadDigitalIO(context);
        context.initState = kInitSendAll;
        replies().clear();
    }
    // The host's INPUT_DIGITAL 1 with one value for both channels.
    void host_inputs(int value) {
        std::array<int, kChannelsPerController> values{};
        values.fill(value);
        HandleDigitalCommand(context, 1, false, values);
        replies().clear();
    }
    std::string last_reply() { return replies().empty() ? "" : replies().back(); }
    std::vector<const MovementNode*> queued() {
        std::vector<const MovementNode*> nodes;
        for (const MovementNode* n = cell_state(context).robots.entries[0].taskList; n; n = n->next) nodes.push_back(n);
        return nodes;
    }
};

TEST_F(PartSupports, GraspedPartsSitMidwayBetweenTheFingers) {
    struct Case {
        const char* type;
        float z;             // the part's centre across the fingers
        std::int32_t limit;  // the gripper's maximum opening
        bool taken;
        std::int32_t opening;  // after the close
    };
    // A 0.01-wide part at z 0.007 leaves gaps of 0.022 (A) and 0.008 (B).
    for (const Case c :
         {Case{"BOX", 0.007f, 69999, true, 10000}, Case{"PART", 0.007f, 69999, true, 10000},
          Case{"PART1_0", 0.007f, 69999, true, 69999 - 30000 + 1}, Case{"PART2_0", 0.007f, 20000, false, 10000}}) {
        SCOPED_TRACE(c.type);
        ResetRobotTasks(context);
        RobotEntry& entry = open_robot();
        entry.gripperLimit = c.limit;
        entry.gripperOpening = c.limit;
        const RwClump part = placed("P1", c.type, {0, 0, c.z}, {}, {0.01f, 0.01f, 0.01f}, 120);
        EXPECT_EQ(HandleGripperCommand(context, 1, 1), 1);
        EXPECT_EQ(entry.grippedObject, c.taken ? part : RwClump{0});
        EXPECT_EQ(entry.gripperOpening, c.opening);
        // Taken, it hangs at the middle; refused, it stays where it lay.
        EXPECT_NEAR(world_origin(part).z, c.taken ? 0 : c.z, 1e-4);
        DestroySceneObject(part);
        DestroySceneObject(robot);
    }
}

TEST_F(PartSupports, AWeldedGroupIsTakenWholeAndCentredByWhatTheFingersMeet) {
    RobotEntry& entry = open_robot();
    // The group's root lies aside; the part welded to it stands between the
    // fingers at z 0.007 (gaps 0.022 and 0.008).
    const RwClump root = placed("WR", "WELDBOX", {0, -0.3f, 0.007f}, {}, {0.01f, 0.01f, 0.01f}, 131);
    const RwClump member = placed("WM", "WELDBOX", {0, 0.3f, 0}, {}, {0.01f, 0.01f, 0.01f}, 132);
    RwRemoveClumpFromScene(member);
    RwAddChildToClump(root, member);
    ObjectRecord(root)->slideLength = ObjectRecord(member)->slideLength = 1;
    EXPECT_EQ(HandleGripperCommand(context, 1, 1), 1);
    EXPECT_EQ(entry.grippedObject, root);
    EXPECT_EQ(RwGetClumpParent(root), hand);
    EXPECT_NEAR(world_origin(member).z, 0, 1e-4);
    EXPECT_NEAR(entry.gripperOpening, 69999 - 30000, 1);
}

TEST_F(PartSupports, SensorTablePlacesSwitchTheirInputs) {
    build_ko4();
    // An EXTABLE's top at 0.084, its sensor places at its own coordinates.
    const RwClump table = placed("EX1", "EXTABLE", {1, 0, 1}, {0, 0.042f, 0}, {0.318f, 0.084f, 0.178f}, 121);
    DigitalChannel& place3 = bound_input(0, table, 3);
    DigitalChannel& place2 = bound_input(1, table, 2);
    EXPECT_EQ(ExtableSensorIndex(table, {1 - 0.061f, 0.084f, 1 - 0.054f}), 3);
    EXPECT_EQ(ExtableSensorIndex(table, {1 - 0.061f + 0.02f, 0.084f, 1 - 0.054f}), 0);
    EXPECT_EQ(ExtableSensorIndex(table, {1 - 0.061f, 0.09f, 1 - 0.054f}), 0);
    // A box let go above place 3 switches its input on at once; its fall follows.
    const RwClump box = placed("BOXE", "BOX", {1 - 0.061f, 0.3f, 1 - 0.054f}, {}, {0.02f, 0.02f, 0.02f}, 122);
    ASSERT_EQ(ReleasePart(box, context), box);
    EXPECT_EQ(place3.state, kChannelOn);
    EXPECT_EQ(place2.state, kChannelOff);
    ASSERT_FALSE(queued().empty());
    EXPECT_EQ(queued().back()->part, table);  // it rides with the table
    PartLeavesSupport(context, table, box, {1 - 0.061f, 0.084f, 1 - 0.054f});
    EXPECT_EQ(place3.state, kChannelOff);
}

TEST_F(PartSupports, GravityFeederMakesItsNextPartAndEmptiesOnTheLast) {
    build_ko4();
    const RwClump feeder = placed("G1", "GRVFDR", {1, 0, 1}, {0, 0.05f, 0}, {0.1f, 0.1f, 0.1f}, 123);
    koObjectData& record = *ObjectRecord(feeder);
    record.extId = 7;
    record.capacity = 2;
    bind_inputs(3, "IN3=G1 1\n");
    DigitalChannel& input = cell_state(context).channels[1].inputs[2];
    input.state = kChannelOn;
    const RwClump part = placed("GP", "BOX", {1, 0.11f, 1}, {}, {0.02f, 0.02f, 0.02f}, 124);
    RwRemoveClumpFromScene(part);
    AttachKeepingWorld(part, feeder);
    PartLeavesSupport(context, feeder, part, {1, 0.1f, 1});
    EXPECT_EQ(record.capacity, 1);
    const RwClump next = FindPartByIntID(context, 701);
    ASSERT_NE(next, RwClump{0});
    EXPECT_EQ(cell_state(context).partUnderTest, next);
    EXPECT_EQ(RwGetClumpRoot(next), feeder);
    // It waits 10 above the taken part's place until the robot has lifted that clear.
    EXPECT_NEAR(world_origin(next).y, 0.11f + 10, 1e-3);
    EXPECT_NEAR(world_origin(next).x, 1, 1e-4);
    EXPECT_EQ(input.state, kChannelOn);
    PartLeavesSupport(context, feeder, next, {1, 0.1f, 1});
    EXPECT_EQ(record.capacity, 0);
    EXPECT_EQ(input.state, kChannelOff);
    EXPECT_EQ(FindPartByIntID(context, 700), RwClump{0});
}

TEST_F(PartSupports, ACellFilesPartsGoIntoTheirFeeders) {
    build_ko4();
    // A FEEDER whose part stands at its origin takes that part as its stock.
    const RwClump feeder = placed("F1", "FEEDER", {1, 0, 1}, {0, 0.05f, 0}, {0.1f, 0.1f, 0.1f}, 125);
    const RwClump stock = placed("FS", "BOX", {1.01f, 0.111f, 1}, {}, {0.02f, 0.02f, 0.02f}, 126);
    ASSERT_EQ(ReleaseLoadedPart(stock, context), stock);
    EXPECT_EQ(ObjectRecord(feeder)->color, 126);
    ASSERT_FALSE(queued().empty());
    EXPECT_NEAR(queued().back()->y, kOutOfSightHeight, 1e-3);
    EXPECT_EQ(queued().back()->part, feeder);
    // One elsewhere on it clears the stock.
    const RwClump aside = placed("FA", "BOX", {1.04f, 0.111f, 1}, {}, {0.02f, 0.02f, 0.02f}, 127);
    ReleaseLoadedPart(aside, context);
    EXPECT_EQ(ObjectRecord(feeder)->color, 0);

    // A gravity feeder's slot (its part 10) takes one part; the next is left.
    const RwClump gravity = placed("G2", "GRVFDR", {-1, 0, -1}, {0, 0.05f, 0}, {0.1f, 0.1f, 0.1f}, 128);
    const RwClump slot = part(gravity, 10, {0, 0.11f, 0}, {0.03f, 0.02f, 0.03f});
    const RwClump first = placed("GA", "BOX", {-1, 0.2f, -1}, {}, {0.02f, 0.02f, 0.02f}, 129);
    ASSERT_EQ(ReleaseLoadedPart(first, context), first);
    EXPECT_EQ(RwGetClumpParent(first), slot);
    EXPECT_NEAR(world_origin(first).x, -1.04f, 1e-4);  // moved 0.04 down the slot's x
    const RwClump second = placed("GB", "BOX", {-1.005f, 0.2f, -1}, {}, {0.02f, 0.02f, 0.02f}, 130);
    EXPECT_EQ(ReleaseLoadedPart(second, context), RwClump{0});
    EXPECT_EQ(RwGetClumpParent(second), RwClump{0});
}

TEST_F(PartSupports, FeedersDriveTheInputTheirCellFileLineNames) {
    struct Case {
        const char* type;
        const char* line;
        int channel;         // the line's channel, from 0
        const char* landed;  // the report once a part lands in it ("" for a FEEDER: its push reports)
    };
    for (const Case c : {Case{"FEEDER", "IN1=FD1 1\n", 0, ""}, Case{"FEEDER", "IN2=FD1 1\n", 1, ""},
                         Case{"GRVFDR", "IN1=FD1 1\n", 0, "INPUT_DIGITAL 1 1 0 "},
                         Case{"GRVFDR", "IN2=FD1 1\n", 1, "INPUT_DIGITAL 1 0 1 "}}) {
        SCOPED_TRACE(std::string(c.type) + " " + c.line);
        ResetRobotTasks(context);
        const RwClump feeder = placed("FD1", c.type, {1, 0, 1}, {0, 0.05f, 0}, {0.1f, 0.1f, 0.1f}, 140);
        ObjectRecord(feeder)->capacity = 1;  // a gravity feeder's last part
        bind_inputs(2, c.line);
        const DigitalChannel& input = cell_state(context).channels[1].inputs[static_cast<std::size_t>(c.channel)];
        if (*c.landed) {
            RwClump support = feeder;
            EXPECT_EQ(PartLandsOn(context, {1, 0.1f, 1}, support), 1);
            EXPECT_EQ(input.state, kChannelOn);
            EXPECT_EQ(last_reply(), c.landed);
        } else {
            host_inputs(1);
        }
        PartLeavesSupport(context, feeder, 0, {1, 0.1f, 1});
        EXPECT_EQ(input.state, kChannelOff);
        EXPECT_EQ(last_reply(), "INPUT_DIGITAL 1 0 0 ");
        DestroySceneObject(feeder);
    }
}

TEST_F(PartSupports, AFeederBoundToNoInputLeavesTheOthersAlone) {
    const RwClump table = placed("EX1", "EXTABLE", {-1, 0, -1}, {0, 0.042f, 0}, {0.318f, 0.084f, 0.178f}, 141);
    // Whatever channel the feeders' rows still name, the cell file binds them none.
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        ResetRobotTasks(context);
        const RwClump feeder = placed("FN", "FEEDER", {1, 0, 1}, {0, 0.05f, 0}, {0.1f, 0.1f, 0.1f}, 142);
        const RwClump gravity = placed("GN", "GRVFDR", {1, 0, -1}, {0, 0.05f, 0}, {0.1f, 0.1f, 0.1f}, 143);
        ObjectRecord(feeder)->digitalInput = ObjectRecord(gravity)->digitalInput = row;
        ObjectRecord(gravity)->capacity = 1;
        bind_inputs(2, "IN1=EX1 3\nIN2=EX1 2\n");
        const auto& inputs = cell_state(context).channels[1].inputs;
        host_inputs(1);
        PartLeavesSupport(context, feeder, 0, {1, 0.1f, 1});
        PartLeavesSupport(context, gravity, 0, {1, 0.1f, -1});
        EXPECT_TRUE(replies().empty());
        EXPECT_EQ(inputs[0].state, kChannelOn);
        EXPECT_EQ(inputs[1].state, kChannelOn);
        host_inputs(0);
        RwClump support = gravity;
        EXPECT_EQ(PartLandsOn(context, {1, 0.1f, -1}, support), 1);
        EXPECT_TRUE(replies().empty());
        EXPECT_EQ(inputs[0].state, kChannelOff);
        EXPECT_EQ(inputs[1].state, kChannelOff);
        DestroySceneObject(feeder);
        DestroySceneObject(gravity);
    }
    DestroySceneObject(table);
}

TEST_F(PartSupports, AGravityFeederLoadedWithItsPartReportsFull) {
    const RwClump gravity = placed("G3", "GRVFDR", {-1, 0, -1}, {0, 0.05f, 0}, {0.1f, 0.1f, 0.1f}, 144);
    const RwClump slot = part(gravity, 10, {0, 0.11f, 0}, {0.03f, 0.02f, 0.03f});
    bind_inputs(2, "IN2=G3 1\n");
    const RwClump loaded = placed("GL", "BOX", {-1, 0.2f, -1}, {}, {0.02f, 0.02f, 0.02f}, 145);
    ASSERT_EQ(ReleaseLoadedPart(loaded, context), loaded);
    ASSERT_EQ(RwGetClumpParent(loaded), slot);
    EXPECT_EQ(cell_state(context).channels[1].inputs[1].state, kChannelOn);
    EXPECT_EQ(last_reply(), "INPUT_DIGITAL 1 0 1 ");
}

TEST_F(PartSupports, APartLetGoOverAWeldBeadLandsOnTheWorkBelow) {
    build_ko4();
    // A turntable's top at 0.1 under a bead whose top is at 0.16.
    const RwClump work = placed("RT1", "RTABLE", {0, 0, 0}, {0, 0.05f, 0}, {0.2f, 0.1f, 0.2f}, 150);
    struct Case {
        std::int32_t tag;
        bool onWeldedPart;  // the bead hangs below a part it was welded onto
        float floor;        // what the part lands on
    };
    for (const Case c : {Case{kFirstWeldBeadTag, false, 0.1f}, Case{kLastWeldBeadTag, false, 0.1f},
                         Case{kFirstWeldBeadTag + 5, true, 0.1f}, Case{kLastWeldBeadTag + 1, false, 0.16f}}) {
        SCOPED_TRACE(c.tag);
        const RwClump bead = obstacle(c.tag, {0, 0.15f, 0}, {0.02f, 0.02f, 0.02f});
        const RwClump weldedPart =
            c.onWeldedPart ? placed("WP", "CYLINDER", {0.5f, 0, 0.5f}, {}, {0.01f, 0.01f, 0.01f}, 151) : 0;
        if (weldedPart) {
            RwRemoveClumpFromScene(bead);
            AttachKeepingWorld(bead, weldedPart);
        }
        float height = 0;
        EXPECT_EQ(HeightBelow(context, {0, 0.3f, 0}, height), c.floor < 0.15f ? work : bead);
        EXPECT_NEAR(height, c.floor, 1e-4);
        EXPECT_EQ(RwGetClumpState(bead), rwON);  // shown again
        const RwClump box = placed("BX", "BOX", {0, 0.31f, 0}, {}, {0.02f, 0.02f, 0.02f}, 152);
        ASSERT_EQ(ReleasePart(box, context), box);
        ASSERT_FALSE(queued().empty());
        EXPECT_NEAR(queued().back()->y, c.floor + 0.01f, 1e-3);  // the box's centre a half above it
        FreeMovementList(cell_state(context).robots.entries[0].taskList);
        DestroySceneObject(box);
        DestroySceneObject(weldedPart ? weldedPart : bead);
    }
}

}  // namespace
}  // namespace ko3d::test
