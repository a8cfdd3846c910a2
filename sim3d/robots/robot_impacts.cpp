/*
 * Finds out whether a robot, its gripper, welding gun or held part has run into something, by
 * looking along lines with a probe camera and asking the scene what it picks. RunRobotImpactCheck
 * hides the hand and the path markers, lets ImpactTestRobot send its segments through
 * ImpactSegment, shows them again and reports the result. The segments end at vertices named by
 * the cell's impact slots, at points of the gun or at points of bounding boxes. Touches of a part
 * under test are noted in the cell state instead of being reported as impacts.
 */
#include "sim3d/robots/robot_impacts.h"

#include <cstdio>
#include <string>

#include "platform/log/safe_format.h"
#include "sim3d/engine/command_words.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/language.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/machine_impacts.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_records.h"
#include "platform/profile/profile.h"
#include "sim3d/robots/gripper_motion.h"
#include "sim3d/robots/robot_equipment_hooks.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d {
namespace {

constexpr float kFarBeyondEnd = 0.0485f;

// A robot whose joints (and slide) equal the last JOINT command's cannot
// have run into anything by itself.
bool robot_moved(SimWindowContext& context, const RobotEntry& entry) {
    // This relies on the order in HandleJointCommand, which records the new command before the
    // check and updates the store after it. With 10000 stored and 12000 commanded the robot has
    // moved; equal values mean it has not. A slide joint of 0 or less is not compared.
    CellState& cell = cell_state(context);
    int slot = SlotOfEntry(context, entry);
    if (slot == 0) slot = 1;
    const auto& stored = cell.jointStore[static_cast<std::size_t>(slot)];
    for (int i = 0; i < entry.jointCount && i < kJointStoreSize; ++i) {
        if (stored[static_cast<std::size_t>(i)] != cell.commandJoints[static_cast<std::size_t>(i)]) return true;
    }
    const int slide = entry.slideJoint;
    return slide > 0 && slide < kJointStoreSize &&
           stored[static_cast<std::size_t>(slide)] != cell.commandJoints[static_cast<std::size_t>(slide)];
}

// The name an impact is reported with, and whether the hit counts at all.
bool hit_counts(const RwPickRecord& hit, std::string& name) {
    // A clump without a record of its own counts only on the gun stand. The name is filled in even
    // when the hit is then refused.
    const RwClump root = RwGetClumpRoot(hit.clump);
    const bool ownData = ObjectRecord(hit.clump) != nullptr;
    const RwClump named = ownData ? hit.clump : root;
    name = NameOf(named);
    if (NameOf(root) == "ROBOT1" && TypeOf(root) == "KO2") return false;
    if (!ownData) return NameOf(root) == "GUNSTAND1";
    return true;
}

short vertex_segment(SimWindowContext& context, const RobotEntry& entry, RwClump clump, int fromSlot, int toSlot) {
    const auto& slots = cell_state(context).impactSlots;
    RwV3d a, b;
    if (!WorldVertex(clump, slots[static_cast<std::size_t>(fromSlot)], a) ||
        !WorldVertex(clump, slots[static_cast<std::size_t>(toSlot)], b))
        return 0;
    return ImpactSegment(context, a, b, entry);
}

short box_segments(SimWindowContext& context, const RobotEntry& entry, RwClump part, bool centreLine,
                   bool allDiagonals) {
    RwV3d a, b;
    RwGetClumpBBox(part, &a, &b);
    auto test = [&](RwV3d p, RwV3d q) {
        const RwV3d wp = WorldPoint(part, p), wq = WorldPoint(part, q);
        return ImpactSegment(context, wp, wq, entry) || ImpactSegment(context, wq, wp, entry);
    };
    // In a box from (0,0,0) to (1,1,1) these lines run from (0,0,0) to (1,1,1) and from (0,1,0) to
    // (1,0,1); allDiagonals adds the two that start at z = 1. Each is probed from both ends, the
    // centre line only from the low y to the high one.
    if (test(a, b) || test({a.x, b.y, a.z}, {b.x, a.y, b.z})) return 1;
    if (allDiagonals && (test({a.x, a.y, b.z}, {b.x, b.y, a.z}) || test({a.x, b.y, b.z}, {b.x, a.y, a.z}))) return 1;
    if (centreLine) {
        const RwV3d p = WorldPoint(part, {0, a.y, 0}), q = WorldPoint(part, {0, b.y, 0});
        if (ImpactSegment(context, p, q, entry)) return 1;
    }
    return 0;
}

// A finger's probe segment, or from its start to the torch tip while the
// robot holds the welding gun.
short finger_segment(SimWindowContext& context, const RobotEntry& entry, RwClump finger, int fromSlot, int toSlot,
                     const RwV3d* tip) {
    if (!tip) return vertex_segment(context, entry, finger, fromSlot, toSlot);
    RwV3d a;
    const auto& slots = cell_state(context).impactSlots;
    if (!WorldVertex(finger, slots[static_cast<std::size_t>(fromSlot)], a)) return 0;
    return ImpactSegment(context, a, *tip, entry);
}

// The gun itself: torch tip to body, then its two probe points both ways,
// with the hose (which hangs from the gun) out of the way.
bool gun_hits(SimWindowContext& context, const RobotEntry& entry, const WeldGunParts& gun) {
    if (gun.hose) RwSetHierarchyState(gun.hose, rwOFF);
    const bool hit = ImpactSegment(context, gun.tip, gun.body, entry) ||
                     vertex_segment(context, entry, gun.gun, 22, 23) || vertex_segment(context, entry, gun.gun, 23, 22);
    if (gun.hose) RwSetHierarchyState(gun.hose, rwON);
    return hit;
}

struct HiddenHand {
    RwClump wrist = 0;
};

// Hides the wrist's children but not the wrist clump itself, so probe lines starting at the hand
// do not pick what hangs from it. Each call needs a show_hand on every way out, or the hand and
// the markers stay invisible.
HiddenHand hide_hand(SimWindowContext& context, const RobotEntry& entry) {
    SetPathMarkersState(context, rwOFF);
    HiddenHand hidden;
    const KinematicsEntry* row =
        entry.kinematicsIndex >= 0 ? &KinematicsTable()[static_cast<std::size_t>(entry.kinematicsIndex)] : nullptr;
    if (row && row->PartTag[4]) hidden.wrist = RwFindTaggedClump(entry.clump, row->PartTag[4]);
    if (hidden.wrist) {
        for (int i = 0; i < RwGetClumpNumChildren(hidden.wrist); ++i)
            RwSetHierarchyState(RwGetClumpChild(hidden.wrist, i), rwOFF);
    }
    return hidden;
}

void show_hand(SimWindowContext& context, const HiddenHand& hidden) {
    if (hidden.wrist) {
        for (int i = 0; i < RwGetClumpNumChildren(hidden.wrist); ++i)
            RwSetHierarchyState(RwGetClumpChild(hidden.wrist, i), rwON);
    }
    SetPathMarkersState(context, rwON);
}

}  // namespace

short ImpactSegment(SimWindowContext& context, const RwV3d& from, const RwV3d& to, const RobotEntry& entry) {
    const RwCamera camera = ProbeCamera(context);
    if (!camera || !context.scene) return 0;
    const float length = PointDistance(from, to);
    // The far plane is measured from the camera, which is drawn back by kProbeBackOff afterwards.
    // The probe therefore starts a little before the first point and reaches past the second by
    // 0.0485 less that back-off.
    RwSetCameraFarClipping(camera, length + kFarBeyondEnd);
    RwSetCameraPosition(camera, from.x, from.y, from.z);
    RwPointCamera(camera, to.x, to.y, to.z);
    RwVCMoveCamera(camera, 0, 0, -kProbeBackOff);
    RwPickRecord hit;
    if (!RwPickScene(context.scene, 50, 50, camera, &hit) || hit.kind == 0 || !hit.clump) return 0;
    CellState& cell = cell_state(context);
    // A touch is noted before robot_moved is asked, so it counts even for a robot that stands
    // still. It applies when the clump hit has the held part's name, or when the gripper value,
    // stored just after the joints, is at its limit, as open_gripper sets it before its check.
    if (cell.partUnderTest && ObjectRecord(hit.clump)) {
        const int slot = SlotOfEntry(context, entry);
        const std::int32_t stored =
            cell.jointStore[static_cast<std::size_t>(slot)][static_cast<std::size_t>(entry.jointCount)];
        if ((entry.grippedObject && NameOf(hit.clump) == NameOf(entry.grippedObject)) || stored == entry.gripperLimit) {
            cell.partTouches = true;
            return 0;
        }
    }
    if (!robot_moved(context, entry)) return 0;
    std::string name;
    if (!hit_counts(hit, name)) return 0;
    // The message goes out here, and the robot's tests stop at the first hit that counts, so one
    // check sends at most one.
    SendLineMessage(&context, platform::format_message(ApplicationString("ImpactWith"), {name}));
    return 1;
}

short ImpactTestRobot(SimWindowContext& context, RobotEntry& entry, bool testHeldPart) {
    if (!ObjectRecord(entry.clump)) return 0;
    WeldGunParts gun;
    const auto gunParts = robot_equipment_hooks().weldGunParts;
    const bool withGun = entry.weldGun && gunParts && gunParts(context, gun);
    // Holding the gun, each finger's segments run from the finger to the torch tip.
    const RwV3d* tip = withGun ? &gun.tip : nullptr;
    const RwClump a = entry.fingers[0], b = entry.fingers[1];
    // The first finger uses slots 0 to 7 and the second 8 to 15, taken in pairs: 0 and 1, 2 and 3,
    // and so on.
    for (int s = 0; s < 8; s += 2) {
        if (finger_segment(context, entry, a, s, s + 1, tip)) return 1;
    }
    for (int s = 8; s < 16; s += 2) {
        if (finger_segment(context, entry, b, s, s + 1, tip)) return 1;
    }
    if (withGun && gun_hits(context, entry, gun)) return 1;
    if (vertex_segment(context, entry, a, 1, 7) || vertex_segment(context, entry, b, 9, 15)) return 1;
    const std::string type = TypeOf(entry.clump);
    if ((type == "KO3" || type == "KO4" || type == "KO5" || type == "KO5P") && entry.links[3] &&
        (vertex_segment(context, entry, entry.links[3], 16, 17) ||
         vertex_segment(context, entry, entry.links[3], 17, 16)))
        return 1;
    if (entry.weldGun || !entry.grippedObject || !testHeldPart) return 0;
    const koObjectData* held = ObjectRecord(entry.grippedObject);
    // A held object without a record counts as a hit, and no message is sent for it.
    if (!held) return 1;
    if (held->slideLength == 0) return ImpactTestHeldPart(context, entry, entry.grippedObject);
    WeldedGroupTest group{&context, &entry, entry.grippedObject, false};
    WeldedPartSegments(entry.grippedObject, group);
    return group.hit ? 1 : 0;
}

void WeldedPartSegments(RwClump clump, WeldedGroupTest& test) {
    // The flag ends the walk at every level once a segment has met something. A clump without a
    // record is not probed itself, but its children are still visited.
    if (test.hit) return;
    if (ObjectRecord(clump)) {
        RwV3d a, b;
        RwGetClumpBBox(test.heldPart, &a, &b);
        auto both = [&](RwV3d p, RwV3d q) {
            const RwV3d wp = WorldPoint(clump, p), wq = WorldPoint(clump, q);
            return ImpactSegment(*test.context, wp, wq, *test.entry) ||
                   ImpactSegment(*test.context, wq, wp, *test.entry);
        };
        if (both(a, b) || both({b.x, a.y, a.z}, {a.x, b.y, b.z})) {
            test.hit = true;
            return;
        }
    }
    for (int i = 0; i < RwGetClumpNumChildren(clump) && !test.hit; ++i) WeldedPartSegments(RwGetClumpChild(clump, i), test);
}

short ImpactTestHeldPart(SimWindowContext& context, RobotEntry& entry, RwClump part) {
    const std::string type = TypeOf(part);
    if (type == "BOX" || type == "CYLINDER" || type == "HCYLINDER")
        return box_segments(context, entry, part, true, false);
    if (type == "DEMO_PART" || type == "WELDBOX" || type == "WPLATE1")
        return box_segments(context, entry, part, false, false);
    if (type == "TEMPLATE") return box_segments(context, entry, part, false, true);
    if (type == "BALL") {
        RwV3d a, b;
        RwGetClumpBBox(part, &a, &b);
        return ImpactSegment(context, WorldPoint(part, {0, a.y, 0}), WorldPoint(part, {0, b.y, 0}), entry);
    }
    const int kind = UserPartKind(type);
    if (kind == 0) return 0;  // PART4_0 and every other kind are never tested
    // The scene file decides for these parts: for kind 2 the key is ImpactDetectionForUserPart2,
    // and a missing key gives 0, no test. A 1 tests the box of the whole part, a 2 the boxes of
    // its tagged sub-clumps.
    const int detection = platform::get_private_profile_int(
        "UserPartsDefinition", "ImpactDetectionForUserPart" + std::to_string(kind), 0, context.sceneFile);
    if (detection == 1) return box_segments(context, entry, part, false, false);
    if (detection != 2) return 0;
    // The tags must run without a gap: with 2001, 2002 and 2004 the search ends at 2003, and 2004
    // is never tested.
    for (int tag = 2001;; ++tag) {
        const RwClump sub = RwFindTaggedClump(part, tag);
        if (!sub) return 0;
        if (box_segments(context, entry, sub, false, false)) return 1;
    }
}

// The name must begin with PART, and the lowest number found wins: PART2_1 gives 2, PART12 gives 1
// and MYPART2 gives 0. PART4 anywhere in the name gives 0.
int UserPartKind(const std::string& type) {
    if (type.find("PART4") != std::string::npos) return 0;
    for (int kind = 1; kind <= 3; ++kind) {
        if (type.find("PART" + std::to_string(kind)) != std::string::npos && type.rfind("PART", 0) == 0) return kind;
    }
    return 0;
}

// With a part under test the robot is probed twice: first with the part where it is, then with it
// lowered by 10. If the second pass finds it touched, or liftPending is set, it goes back up by 10
// and stays under test for the next check; otherwise it stays down and its test is over. A hit in
// the first pass returns before the part is moved.
RobotImpact RunRobotImpactCheck(SimWindowContext& context, RobotEntry& entry, int slot, bool testHeldPart, int type) {
    CellState& cell = cell_state(context);
    const HiddenHand hidden = hide_hand(context, entry);
    if (cell.partUnderTest) {
        if (ImpactTestRobot(context, entry, testHeldPart)) {
            show_hand(context, hidden);
            return {true, SendImpact(context, slot, type)};
        }
        LiftTestedPart(context, -10);
    }
    const bool hit = ImpactTestRobot(context, entry, testHeldPart) != 0;
    show_hand(context, hidden);
    if (cell.partUnderTest) {
        if (cell.partTouches || cell.liftPending) {
            cell.liftPending = false;
            LiftTestedPart(context, 10);
        } else {
            cell.partUnderTest = 0;
        }
    }
    if (!hit) return {};
    // The hand and the markers are switched on again by now, so the views are drawn with them at
    // the moment of the hit.
    RenderAllViews(context);
    return {true, SendImpact(context, slot, type)};
}

int RobotImpactCheck(SimWindowContext& context, RobotEntry& entry, int slot, bool testHeldPart, int type) {
    return RunRobotImpactCheck(context, entry, slot, testHeldPart, type).reply;
}

void LiftTestedPart(SimWindowContext& context, float amount) {
    CellState& cell = cell_state(context);
    if (!cell.partUnderTest) return;
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 0, amount, 0, rwREPLACE);
    RwTransformClumpJoint(cell.partUnderTest, m, rwPOSTCONCAT);
    // Lowering begins a new pass, so a touch noted earlier must not count in it.
    if (amount < 0) cell.partTouches = false;
}

short GetRobotToolPoint(SimWindowContext& context, RwV3d& out) {
    RobotEntry* entry = EntryOfSlot(context, 1);
    if (!entry || entry->jointCount < 2) return 0;
    // The tool point lies on the link before the last: 5 joints give links[3], while AddPathMarker
    // takes the hand's rotation from links[4].
    const RwClump link = entry->links[static_cast<std::size_t>(entry->jointCount - 2)];
    return WorldVertex(link, entry->toolPointVertex, out) ? 1 : 0;
}

}  // namespace ko3d
