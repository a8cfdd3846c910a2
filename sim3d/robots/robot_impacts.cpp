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
#include "sim3d/robots/gripper_motion.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d {
namespace {

constexpr float kFarBeyondEnd = 0.0485f;

// A robot whose joints (and slide) equal the last JOINT command's cannot
// have run into anything by itself.
bool robot_moved(SimWindowContext& context, const RobotEntry& entry) {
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
    if (test(a, b) || test({a.x, b.y, a.z}, {b.x, a.y, b.z})) return 1;
    if (allDiagonals && (test({a.x, a.y, b.z}, {b.x, b.y, a.z}) || test({a.x, b.y, b.z}, {b.x, a.y, a.z}))) return 1;
    if (centreLine) {
        const RwV3d p = WorldPoint(part, {0, a.y, 0}), q = WorldPoint(part, {0, b.y, 0});
        if (ImpactSegment(context, p, q, entry)) return 1;
    }
    return 0;
}

struct HiddenHand {
    RwClump wrist = 0;
};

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
    RwSetCameraFarClipping(camera, length + kFarBeyondEnd);
    RwSetCameraPosition(camera, from.x, from.y, from.z);
    RwPointCamera(camera, to.x, to.y, to.z);
    RwVCMoveCamera(camera, 0, 0, -kProbeBackOff);
    RwPickRecord hit;
    if (!RwPickScene(context.scene, 50, 50, camera, &hit) || hit.kind == 0 || !hit.clump) return 0;
    CellState& cell = cell_state(context);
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
    SendLineMessage(&context, platform::format_message(ApplicationString("ImpactWith"), {name}));
    return 1;
}

short ImpactTestRobot(SimWindowContext& context, RobotEntry& entry, bool testHeldPart) {
    if (!ObjectRecord(entry.clump)) return 0;
    const RwClump a = entry.fingers[0], b = entry.fingers[1];
    for (int s = 0; s < 8; s += 2) {
        if (vertex_segment(context, entry, a, s, s + 1)) return 1;
    }
    for (int s = 8; s < 16; s += 2) {
        if (vertex_segment(context, entry, b, s, s + 1)) return 1;
    }
    if (vertex_segment(context, entry, a, 1, 7) || vertex_segment(context, entry, b, 9, 15)) return 1;
    const std::string type = TypeOf(entry.clump);
    if ((type == "KO3" || type == "KO4" || type == "KO5" || type == "KO5P") && entry.links[3] &&
        (vertex_segment(context, entry, entry.links[3], 16, 17) ||
         vertex_segment(context, entry, entry.links[3], 17, 16)))
        return 1;
    if (!entry.grippedObject || !testHeldPart) return 0;
    const koObjectData* held = ObjectRecord(entry.grippedObject);
    if (!held) return 1;
    return ImpactTestHeldPart(context, entry, entry.grippedObject);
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
    // User parts of kinds 1..3 follow their cell file's setting; PART4_0 is never tested.
    return 0;
}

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
    if (amount < 0) cell.partTouches = false;
}

short GetRobotToolPoint(SimWindowContext& context, RwV3d& out) {
    RobotEntry* entry = EntryOfSlot(context, 1);
    if (!entry || entry->jointCount < 2) return 0;
    const RwClump link = entry->links[static_cast<std::size_t>(entry->jointCount - 2)];
    return WorldVertex(link, entry->toolPointVertex, out) ? 1 : 0;
}

}  // namespace ko3d
