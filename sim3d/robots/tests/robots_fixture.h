// A cell window with the robots' words installed and a KO4 made of tagged
// boxes: base 8, links 6, 5, 4, 7 and the hand 3 nested in that order, the
// hand carrying two parallel fingers (tags 1 and 2) 0.02 either side of it.
// Every link sits at the origin of the one above, so with all joints zero
// the whole arm stands at the robot's origin and each probe point is known.
#pragma once

#include <string>

#include "sim3d/machines/tests/machines_fixture.h"
#include "sim3d/robots/joint_commands.h"
#include "sim3d/robots/robot_commands.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d::test {

class RobotsFixture : public MachinesFixture {
protected:
    void SetUp() override {
        MachinesFixture::SetUp();
        InstallRobotServices();
    }

    // An empty part (an origin only) below a parent.
    static RwClump joint_part(RwClump parent, int tag) { return part(parent, tag, {}, {}); }

    RobotEntry& build_ko4(const char* name = "ROBOTA", int slot = 1, int intId = 50) {
        RwClumpBegin();
        RwVertex(0, 0, 0);
        robot = RwClumpEnd();
        RwClump link = joint_part(robot, 8);
        for (int tag : {6, 5, 4, 7, 3}) link = joint_part(link, tag);
        hand = link;
        fingerA = part(hand, 1, {0, 0, -0.02f}, {0.002f, 0.002f, 0.002f});
        fingerB = part(hand, 2, {0, 0, 0.02f}, {0.002f, 0.002f, 0.002f});
        koObjectData r = record("KO4", intId);
        std::snprintf(r.name, sizeof r.name, "%s", name);
        AttachObjectRecord(robot, r);
        RwAddClumpToScene(context.scene, robot);
        EXPECT_EQ(RegisterCellObject(context, robot, slot), slot);
        RobotEntry& e = *EntryOfSlot(context, slot);
        e.gripperKind = 2;
        e.gripperLimit = 69999;
        e.fingers = {fingerA, fingerB, 0, 0};
        return e;
    }

    // A segment of finger A from `from` to `to` (its own frame) as impact slots 0 and 1.
    void finger_segment(RwV3d from, RwV3d to) {
        auto& slots = cell_state(context).impactSlots;
        slots[0] = RwAddVertexToClump(fingerA, from.x, from.y, from.z);
        slots[1] = RwAddVertexToClump(fingerA, to.x, to.y, to.z);
    }

    // A named object of a type: a block standing at a centre.
    RwClump named_block(const char* name, const char* type, RwV3d centre, RwV3d size, int intId) {
        const RwClump c = obstacle(0, centre, size);
        koObjectData r = record(type, intId);
        std::snprintf(r.name, sizeof r.name, "%s", name);
        AttachObjectRecord(c, r);
        return c;
    }

    const std::array<std::int32_t, kJointStoreSize>& store(int slot = 1) {
        return cell_state(context).jointStore[static_cast<std::size_t>(slot)];
    }

    RwClump robot = 0, hand = 0, fingerA = 0, fingerB = 0;
};

}  // namespace ko3d::test
