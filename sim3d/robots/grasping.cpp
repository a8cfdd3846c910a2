#include "sim3d/robots/grasping.h"

#include <algorithm>
#include <cmath>

#include "platform/time/clock.h"
#include "sim3d/engine/command_words.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/machines/machine_impacts.h"
#include "sim3d/machines/task_kinds.h"
#include "sim3d/machines/task_timeline.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/robots/feeders.h"
#include "sim3d/robots/gripper_motion.h"
#include "sim3d/robots/robot_impacts.h"
#include "sim3d/robots/robot_parts.h"
#include "sim3d/robots/robot_replies.h"

namespace ko3d {
namespace {

constexpr float kProbeFar = 0.15f;
constexpr float kProbeBack = 0.049f;
constexpr int kFallStepMs = 100;

// A pick along a ray from a point towards another, with the grasp probes'
// reach; the hidden path markers stay out of the way.
bool pick_towards(SimWindowContext& context, const RwV3d& from, const RwV3d& to, RwPickRecord& hit,
                  float far = kProbeFar) {
    const RwCamera camera = ProbeCamera(context);
    if (!camera || !context.scene) return false;
    RwSetCameraFarClipping(camera, far);
    RwSetCameraPosition(camera, from.x, from.y, from.z);
    RwPointCamera(camera, to.x, to.y, to.z);
    RwVCMoveCamera(camera, 0, 0, -kProbeBack);
    return RwPickScene(context.scene, 50, 50, camera, &hit) && hit.kind != 0 && hit.clump;
}

RwClump part_of_hit(RwClump clump) {
    if (ObjectRecord(clump)) return clump;
    return RwGetClumpRoot(clump);
}

bool turnable(const RwClump part) {
    const std::string type = TypeOf(part);
    if (type == "TEMPLATE" || type == "WPLATE1" || type.rfind("PART", 0) == 0) return false;
    const std::string root = TypeOf(RwGetClumpRoot(part));
    return root != "GRVFDR" && root != "BXFL";
}

float world_heading(RwClump clump) {
    const RwMatrix m = RwScratchMatrix();
    RwGetClumpLTM(clump, m);
    // The heading about y of the matrix's x axis, as ClumpHeading reads a joint.
    const float x = RwGetMatrixElement(m, 0, 0), z = RwGetMatrixElement(m, 0, 2);
    return NormalizeDegrees(-std::atan2(z, x) / kDegToRad);
}

// Turns a part square to the gripper; the angle it was squared to (0 or
// 90), or the heading difference when it stands too far off either.
float square_to_gripper(SimWindowContext& context, const RobotEntry& entry, RwClump part) {
    const float h = NormalizeDegrees(GripperHeading(context, entry) - world_heading(part));
    float turn = 0, remembered = h;
    if ((h > 55 && h < 125) || (h > 235 && h < 305)) {
        turn = h - 90;
        remembered = 90;
    } else if ((h > -35 && h < 35) || (h > 325 && h < 395)) {
        turn = h;
        remembered = 0;
    }
    if (turn != 0) {
        const RwMatrix m = RwScratchMatrix();
        RwRotateMatrix(m, 0, 1, 0, turn, rwREPLACE);
        RwTransformClumpJoint(part, m, rwPRECONCAT);
    }
    return remembered;
}

std::int32_t width_across(RwClump part, float remembered) {
    RwV3d a, b;
    RwGetClumpBBox(part, &a, &b);
    const float width = remembered > 45 && remembered < 135 ? b.z - a.z : b.x - a.x;
    return std::min<std::int32_t>(static_cast<std::int32_t>(width * 1000000.0f), 80000);
}

std::int32_t& stored_gripper(SimWindowContext& context, const RobotEntry& entry) {
    int slot = SlotOfEntry(context, entry);
    const int index = std::clamp<int>(entry.jointCount, 0, kJointStoreSize - 1);
    return cell_state(context).jointStore[static_cast<std::size_t>(slot)][static_cast<std::size_t>(index)];
}

std::int32_t empty_close(SimWindowContext& context, RobotEntry& entry) {
    const std::int32_t previous = entry.gripperOpening;
    std::int32_t& store = stored_gripper(context, entry);
    SetGripperOpening(context, entry, store);
    if (RunRobotImpactCheck(context, entry, SlotOfEntry(context, entry), false, kImpactViseOpen).hit) {
        store = previous;
        SetGripperOpening(context, entry, previous);
    }
    return entry.gripperOpening;
}

// What the part stood on learns that it is taken.
void leave_support(SimWindowContext& context, RwClump part) {
    RwV3d at;
    RwGetClumpOrigin(part, &at);
    RwSetHierarchyState(part, rwOFF);
    float height = 0;
    const RwClump support = HeightBelow(context, {at.x, at.y + 0.0515f, at.z}, height);
    RwSetHierarchyState(part, rwON);
    if (support) PartLeavesSupport(context, support, part);
}

// Supports a part settles onto and then moves with; on anything else (a
// table, the floor) it just lies.
bool lands_on(const std::string& type) {
    return type == "BELTCVO" || type == "BELTCVG" || type == "RTABLE" || type.rfind("LSB", 0) == 0 || type == "KOXY" ||
           type == "KO_X" || type == "BXFM" || type == "EXTABLE" || type == "FEEDER" || type == "GRVFDR" ||
           IsPartKind(type);
}

struct SettlePose {
    int code = 0;  // 0: none, 1 standing, 2 and 3 lying on a side
    float yaw = 0;
};

// The heading of the horizontal line from vertex a to vertex b of a part,
// as a camera at a looking at b would have it.
float yaw_between(RwClump part, int a, int b) {
    RwV3d pa, pb;
    if (!WorldVertex(part, a, pa) || !WorldVertex(part, b, pb)) return world_heading(part);
    return NormalizeDegrees(std::atan2(pb.x - pa.x, pb.z - pa.z) / kDegToRad);
}

// How a falling part will lie, from its face that looks down: the box
// builder numbers a box's corners 2..9 after its origin.
SettlePose pose_on_support(SimWindowContext& context, RwClump part, float bottom) {
    const std::string type = TypeOf(part);
    if (type.rfind("PART", 0) == 0 && type.size() == 7) return {1, world_heading(part)};
    RwV3d origin;
    RwGetClumpOrigin(part, &origin);
    RwPickRecord hit;
    SetPathMarkersState(context, rwOFF);
    const bool found =
        pick_towards(context, {origin.x, bottom - 0.0515f, origin.z}, {origin.x, bottom + 1, origin.z}, hit) &&
        hit.clump == part && hit.polygon;
    SetPathMarkersState(context, rwON);
    if (!found) return {0, world_heading(part)};
    int v[8] = {};
    const int count = RwGetPolygonVertices(hit.polygon, v, 8);
    if (type == "CYLINDER") return count == 3 ? SettlePose{1, 0} : SettlePose{2, yaw_between(part, 2, 23)};
    if (type == "HCYLINDER") return {count == 3 ? 2 : 1, yaw_between(part, 2, 23)};
    if ((type != "BOX" && type != "WPLATE1" && type != "WELDBOX") || count < 4) return {0, world_heading(part)};
    auto is = [&](int a, int b, int c, int d) { return v[0] == a && v[1] == b && v[2] == c && v[3] == d; };
    if (is(3, 2, 4, 5) || is(6, 7, 9, 8)) return {2, yaw_between(part, 8, 6)};
    if (is(2, 6, 8, 4) || is(7, 3, 5, 9)) return {3, yaw_between(part, 7, 3)};
    return {1, yaw_between(part, 6, 2)};
}

}  // namespace

float GripperHeading(SimWindowContext& context, const RobotEntry& entry) {
    int slot = SlotOfEntry(context, entry);
    if (slot == 0) slot = 1;
    const auto& joints = cell_state(context).jointStore[static_cast<std::size_t>(slot)];
    const float j1 = static_cast<float>(joints[0] / 1000), j5 = static_cast<float>(joints[4] / 1000);
    const float base = entry.base ? world_heading(entry.base) : 0;
    return NormalizeDegrees(NormalizeDegrees(-j5) + NormalizeDegrees(j1) + NormalizeDegrees(base) + 90);
}

short GraspProbe(SimWindowContext& context, const RobotEntry& entry, RwClump& picked) {
    SetPathMarkersState(context, rwOFF);
    short found = 0;
    for (int b = 0; b < 5 && !found; ++b) {
        if (entry.graspProbes[b] != '1') continue;
        RwV3d a, z;
        if (!WorldVertex(entry.fingers[0], entry.graspVertex + b, a) ||
            !WorldVertex(entry.fingers[1], entry.graspVertex + b, z))
            continue;
        RwPickRecord hit;
        if (!pick_towards(context, a, z, hit)) continue;
        const RwClump part = part_of_hit(hit.clump);
        const std::string type = TypeOf(part);
        if (IsPartKind(type) || type == "WELDGUN") {
            picked = part;
            found = 1;
        }
    }
    SetPathMarkersState(context, rwON);
    return found;
}

WeldCellHooks& weld_cell_hooks() {
    static WeldCellHooks hooks;
    return hooks;
}

short CloseGripperOnPart(SimWindowContext& context, RobotEntry& entry) {
    RwClump part = 0;
    std::int32_t opening = 0;
    const bool probed = GraspProbe(context, entry, part) != 0;
    // Taking the gun sets the gripper's opening and tells the host itself.
    if (probed && TypeOf(part) == "WELDGUN" && weld_cell_hooks().take && weld_cell_hooks().take(context, entry))
        return 1;
    if (!probed || TypeOf(part) == "WELDGUN") {
        opening = empty_close(context, entry);
    } else {
        entry.grippedObject = part;
        leave_support(context, part);
        const bool turns = turnable(part);
        const float remembered = turns ? square_to_gripper(context, entry, part) : 0;
        const RwClump hand = entry.links[static_cast<std::size_t>(std::max(entry.jointCount - 1, 0))];
        DetachKeepingWorld(part);
        AttachKeepingWorld(part, hand ? hand : entry.clump);
        if (turns)
            opening = width_across(part, remembered);
        else if (TypeOf(part) == "TEMPLATE")
            opening = 10000;
        stored_gripper(context, entry) = opening;
    }
    if (context.initState == kInitSendAll)
        SendToHost(&context, SetGripperText(std::min(opening, entry.gripperLimit), 0));
    SetGripperOpening(context, entry, opening);
    if (entry.grippedObject &&
        RunRobotImpactCheck(context, entry, SlotOfEntry(context, entry), true, kImpactNone).hit) {
        if (context.initState == kInitSendAll) SendToHost(&context, SetGripperText(entry.gripperLimit, 1));
        stored_gripper(context, entry) = entry.gripperLimit;
        SetGripperOpening(context, entry, entry.gripperLimit);
        ReleaseHeldPart(context, entry);
    }
    return 1;
}

void ReleaseHeldPart(SimWindowContext& context, RobotEntry& entry) {
    const RwClump part = entry.grippedObject;
    entry.grippedObject = 0;
    if (!part) return;
    DetachKeepingWorld(part);
    RwAddClumpToScene(context.scene, part);
    ReleasePart(part, context);
}

FallSteps FallOnto(float y0, float s) {
    int n = static_cast<int>((y0 - s) / 0.05f);
    if (n == 0) n = 1;
    if (n < 1) return {};
    return {n, (s - y0) / static_cast<float>(n)};
}

RwClump HeightBelow(SimWindowContext& context, const RwV3d& point, float& height) {
    height = 0;
    SetPathMarkersState(context, rwOFF);
    SetArmRenderState(context, nullptr, rwOFF);
    RwPickRecord hit;
    const bool found =
        pick_towards(context, point, {point.x, point.y - 1, point.z}, hit, kProbeBack + std::max(point.y, 0.0f) + 1);
    SetArmRenderState(context, nullptr, rwON);
    SetPathMarkersState(context, rwON);
    if (!found) return 0;
    height = hit.point.y;
    return hit.clump;
}

RwClump ReleasePart(RwClump part, SimWindowContext& context) {
    if (!part || !ObjectRecord(part)) return 0;
    if (!IsPartKind(TypeOf(part))) return part;
    RwV3d min, max;
    ClumpExtent(part, kExtentBox, &min, &max);
    const RwV3d probe{(min.x + max.x) / 2, min.y + 0.0515f, (min.z + max.z) / 2};
    // The part itself must not be what it lands on.
    RwSetHierarchyState(part, rwOFF);
    float s = 0;
    RwClump support = HeightBelow(context, probe, s);
    RwSetHierarchyState(part, rwON);
    if (support && part_of_hit(support) == part) support = 0, s = 0;
    const RwClump supportRoot = support ? RwGetClumpRoot(support) : 0;
    const std::string supportType = TypeOf(supportRoot);
    if ((supportType == "WELDJIG1" || supportType == "WELDJIGA") && weld_cell_hooks().seatInJig &&
        weld_cell_hooks().seatInJig(context, supportRoot, part))
        return part;
    const FallSteps fall = FallOnto(min.y, s);
    const std::uint32_t now = platform::tick_count();
    for (int i = 0; i < fall.count; ++i) {
        const float drop[3] = {0, fall.step, 0};
        AddMovementToList(context, drop, 0, part, 0, 0, kTaskPlaceObject,
                          now + static_cast<std::uint32_t>(i * kFallStepMs));
    }
    const SettlePose pose =
        std::fabs(min.y - s) < 0.0005f ? SettlePose{0, world_heading(part)} : pose_on_support(context, part, min.y);
    const RwClump holder = support && lands_on(TypeOf(RwGetClumpRoot(support))) ? RwGetClumpRoot(support) : 0;
    if (holder || pose.code) {
        RwV3d at;
        RwGetClumpOrigin(part, &at);
        const float place[3] = {at.x, at.y + (s - min.y), at.z};
        AddMovementToList(context, place, pose.yaw, part, holder, pose.code, kTaskPlaceObject,
                          now + static_cast<std::uint32_t>(fall.count * kFallStepMs));
    }
    return part;
}

}  // namespace ko3d
