#include "sim3d/robots/grasping.h"

#include <algorithm>
#include <cmath>

#include "platform/time/clock.h"
#include "sim3d/engine/command_words.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/language.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/machines/machine_impacts.h"
#include "sim3d/machines/task_kinds.h"
#include "sim3d/machines/task_timeline.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/robots/feeders.h"
#include "sim3d/robots/gripper_motion.h"
#include "sim3d/robots/part_supports.h"
#include "sim3d/robots/robot_equipment_hooks.h"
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

// The probe camera, or the box that says it cannot be made.
bool camera_or_say(SimWindowContext& context, std::string_view failure) {
    if (ProbeCamera(context)) return true;
    ShowSimMessage(5, failure);
    return false;
}

RwClump part_of_hit(RwClump clump) {
    if (ObjectRecord(clump)) return clump;
    return RwGetClumpRoot(clump);
}

// How a grasped part's opening is found: squared to the gripper and closed
// to its width across, measured between the fingers, or a fixed 10 mm.
enum class GripKind { Squared, Measured, Template };

bool in_welded_group(RwClump part) {
    const koObjectData* record = ObjectRecord(part);
    return record && record->slideLength != 0;
}

// A part welded to others is taken as its whole group, by the group's root.
RwClump group_of(RwClump part) {
    if (!in_welded_group(part)) return part;
    const RwClump root = RwGetClumpRoot(part);
    return ObjectRecord(root) ? root : part;
}

GripKind grip_kind(RwClump part) {
    const std::string type = TypeOf(part);
    if (type == "TEMPLATE") return GripKind::Template;
    const bool userPart = type.size() == 7 && type.rfind("PART", 0) == 0 && type.compare(5, 2, "_0") == 0;
    if (userPart || type == "WPLATE1" || in_welded_group(part)) return GripKind::Measured;
    // A part still hanging in a gravity feeder or a machine lies as it lies.
    const std::string root = TypeOf(RwGetClumpRoot(part));
    return root == "GRVFDR" || root == "BXFL" ? GripKind::Measured : GripKind::Squared;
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

// Fingers that meet a part too wide for them stand 10 mm apart; so do
// those closed on a template.
constexpr std::int32_t kTooWideOpening = 10000;
constexpr std::int32_t kTemplateOpening = 10000;

// Moves a part standing alone in the scene by `amount` along a world direction.
void shift_in_world(RwClump part, const RwV3d& direction, float amount) {
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, direction.x * amount, direction.y * amount, direction.z * amount, rwREPLACE);
    RwTransformClumpJoint(part, m, rwPOSTCONCAT);
}

// A part hung on the gripper sits midway between the fingers, which close
// along the gripper's z axis from either side of it.
void centre_between_fingers(RwClump part) {
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpJointMatrix(part, m);
    RwSetMatrixElement(m, 3, 2, 0);
    RwTransformClumpJoint(part, m, rwREPLACE);
    RwDestroyMatrix(m);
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
    if (support) PartLeavesSupport(context, support, part, {at.x, height, at.z});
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

// The lowest point of a part, or of every part of its welded group.
float lowest_of_group(RwClump clump) {
    float low = ClumpExtent(clump, kMinY, nullptr, nullptr);
    for (int i = 0; i < RwGetClumpNumChildren(clump); ++i)
        low = std::min(low, lowest_of_group(RwGetClumpChild(clump, i)));
    return low;
}

// A weld plate let go over a jig is seated there by the welding equipment;
// one it refuses lies beside it at 0.8 with ErrorPutPartOnJig.
bool seated_on_jig(SimWindowContext& context, RwClump plate) {
    RwV3d tip;
    if (!WorldVertex(plate, 14, tip) || tip.y > 100) return false;
    float height = 0;
    RwSetHierarchyState(plate, rwOFF);
    const RwClump below = HeightBelow(context, {tip.x, tip.y + 0.049f, tip.z}, height);
    RwSetHierarchyState(plate, rwON);
    const RwClump jig = below ? RwGetClumpRoot(below) : 0;
    const std::string type = TypeOf(jig);
    if (type != "WELDJIG1" && type != "WELDJIGA") return false;
    const auto place = robot_equipment_hooks().placeOnJig;
    if (place && place(context, jig, plate)) return true;
    RwV3d at;
    RwGetClumpOrigin(plate, &at);
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 0, 0.8f - at.y, 0, rwREPLACE);
    RwTransformClumpJoint(plate, m, rwPOSTCONCAT);
    SendLineMessage(&context, ApplicationString("ErrorPutPartOnJig"));
    return true;
}

void queue_fall(SimWindowContext& context, RwClump part, const FallSteps& fall, std::uint32_t now) {
    for (int i = 0; i < fall.count; ++i) {
        const float drop[3] = {0, fall.step, 0};
        AddMovementToList(context, drop, 0, part, 0, 0, kTaskPlaceObject,
                          now + static_cast<std::uint32_t>(i * kFallStepMs));
    }
}

RwClump release_part(RwClump part, SimWindowContext& context, bool loading) {
    if (!part || !ObjectRecord(part)) return 0;
    if (!IsPartKind(TypeOf(part))) return part;
    if (TypeOf(part) == "WPLATE1" && seated_on_jig(context, part)) return part;
    const bool group = in_welded_group(part);
    RwV3d min, max;
    ClumpExtent(part, kExtentBox, &min, &max);
    if (group) min.y = lowest_of_group(part);
    const RwV3d probe{(min.x + max.x) / 2, min.y + 0.0515f, (min.z + max.z) / 2};
    // The part itself must not be what it lands on.
    RwSetHierarchyState(part, rwOFF);
    float s = 0;
    RwClump hitPart = HeightBelow(context, probe, s);
    RwSetHierarchyState(part, rwON);
    if (hitPart && part_of_hit(hitPart) == part) hitPart = 0, s = 0;
    RwClump support = hitPart ? RwGetClumpRoot(hitPart) : 0;
    // The support learns of the part before a cell file's placing rules, so
    // a gravity feeder whose slot is loaded with its part reports it full.
    RwClump holder = support;
    if (!holder || !PartLandsOn(context, {probe.x, s, probe.z}, holder)) holder = 0;
    LoadedPlacement placement = LoadedPlacement::Free;
    if (loading && support) {
        placement = PlaceLoadedPart(context, part, support, hitPart);
        // A part hung into its slot or onto a carriage rides there as it is.
        if (placement == LoadedPlacement::Hung) return part;
        if (placement == LoadedPlacement::Left) return 0;
    }
    const FallSteps fall = FallOnto(min.y, s);
    const std::uint32_t now = platform::tick_count();
    queue_fall(context, part, fall, now);
    const bool rests = std::fabs(min.y - s) < 0.0005f;
    const SettlePose pose = rests || group ? SettlePose{0, world_heading(part)} : pose_on_support(context, part, min.y);
    if (!holder && !pose.code) return part;
    RwV3d at;
    RwGetClumpOrigin(part, &at);
    float place[3] = {at.x, at.y + (s - min.y), at.z};
    if (placement == LoadedPlacement::FeederStock) place[1] = kOutOfSightHeight;
    if (loading && TypeOf(support) == "GRVFDR" && placement == LoadedPlacement::Free)
        place[1] = kBesideGravityFeederHeight;
    AddMovementToList(context, place, pose.yaw, part, holder, pose.code, kTaskPlaceObject,
                      now + static_cast<std::uint32_t>(fall.count * kFallStepMs));
    return part;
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
    if (!camera_or_say(context, "Can't Create Gripper Camera")) return 0;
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

short MeasureGrip(SimWindowContext& context, const RobotEntry& entry, GripMeasure& out) {
    if (!camera_or_say(context, "Can't Create Gripper Camera")) return 0;
    SetPathMarkersState(context, rwOFF);
    short found = 0;
    for (int b = 0; b < 5 && !found; ++b) {
        if (entry.graspProbes[b] != '1') continue;
        RwV3d a, z;
        if (!WorldVertex(entry.fingers[0], entry.graspVertex + b, a) ||
            !WorldVertex(entry.fingers[1], entry.graspVertex + b, z))
            continue;
        RwPickRecord fromA, fromB;
        if (!pick_towards(context, a, z, fromA) || !IsPartKind(TypeOf(part_of_hit(fromA.clump)))) continue;
        if (!pick_towards(context, z, a, fromB)) continue;
        const float gapA = PointDistance(a, fromA.point), gapB = PointDistance(z, fromB.point);
        out.opening = gapA + gapB;
        out.offset = (gapA - gapB) / 2;
        const float across = PointDistance(a, z);
        // Towards finger A: the part moves that way when it sits nearer B.
        out.towardsA =
            across > 0 ? RwV3d{(a.x - z.x) / across, (a.y - z.y) / across, (a.z - z.z) / across} : RwV3d{0, 0, 0};
        found = 1;
    }
    SetPathMarkersState(context, rwON);
    return found;
}

short CloseGripperOnPart(SimWindowContext& context, RobotEntry& entry) {
    RwClump part = 0;
    std::int32_t opening = 0;
    const bool found = GraspProbe(context, entry, part) != 0;
    if (found && TypeOf(part) == "WELDGUN") {
        const auto take = robot_equipment_hooks().takeWeldGun;
        if (take && take(context, entry)) return 1;
        scene_views().beep();
        opening = empty_close(context, entry);
    } else if (!found) {
        opening = empty_close(context, entry);
    } else {
        part = group_of(part);
        const GripKind kind = grip_kind(part);
        GripMeasure measure;
        // A part the fingers cannot span is not taken: they close to 10 mm.
        if (kind == GripKind::Measured && MeasureGrip(context, entry, measure) &&
            static_cast<float>(entry.gripperLimit) < measure.opening * 1000000.0f) {
            stored_gripper(context, entry) = kTooWideOpening;
            SetGripperOpening(context, entry, kTooWideOpening);
            return 1;
        }
        entry.grippedObject = part;
        leave_support(context, part);
        const float remembered = kind == GripKind::Squared ? square_to_gripper(context, entry, part) : 0;
        const RwClump hand = entry.links[static_cast<std::size_t>(std::max(entry.jointCount - 1, 0))];
        DetachKeepingWorld(part);
        if (kind == GripKind::Measured) shift_in_world(part, measure.towardsA, measure.offset);
        AttachKeepingWorld(part, hand ? hand : entry.clump);
        if (kind == GripKind::Squared) {
            centre_between_fingers(part);
            opening = width_across(part, remembered);
        } else if (kind == GripKind::Template) {
            opening = kTemplateOpening;
        } else if (measure.opening > 0) {
            opening = entry.gripperLimit - static_cast<std::int32_t>(measure.opening * 1000000.0f);
        }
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
    if (!camera_or_say(context, "Can't Create Height Camera")) return 0;
    // Only what a part can rest on counts: not the robot's arm, the weld
    // beads laid over the work, nor the path markers.
    SetPathMarkersState(context, rwOFF);
    SetWeldBeadsState(context, rwOFF);
    SetArmRenderState(context, nullptr, rwOFF);
    RwPickRecord hit;
    const bool found =
        pick_towards(context, point, {point.x, point.y - 1, point.z}, hit, kProbeBack + std::max(point.y, 0.0f) + 1);
    SetArmRenderState(context, nullptr, rwON);
    SetWeldBeadsState(context, rwON);
    SetPathMarkersState(context, rwON);
    if (!found) return 0;
    height = hit.point.y;
    return hit.clump;
}

RwClump ReleasePart(RwClump part, SimWindowContext& context) { return release_part(part, context, false); }

RwClump ReleaseLoadedPart(RwClump part, SimWindowContext& context) { return release_part(part, context, true); }

}  // namespace ko3d
