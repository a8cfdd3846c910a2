/*
 * Turns a click on welding equipment into a tool target. WeldTargetOfClick picks a rule from the
 * object's type and the tag of the clicked part, WeldTargetPose computes that rule's pose in host
 * coordinates, and the point is then converted back to the scene. Positions come from vertices
 * whose numbers are stored in the object's record, and the pitch depends on which reference point
 * lies farther from the robot's base.
 */
#include "sim3d/welding/weld_targets.h"

#include <cmath>
#include <string>

#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/robots/robot_parts.h"
#include "sim3d/welding/weld_state.h"

namespace ko3d {
namespace {

// The two conversions are exact inverses: scene (1, 2, 3) becomes host (-1, 3, -2), and to_scene
// turns that back into (1, 2, 3).
RwV3d to_host(const RwV3d& p) { return {-p.x, p.z, -p.y}; }
RwV3d to_scene(const RwV3d& h) { return {-h.x, -h.z, h.y}; }

float heading_of(RwClump clump) {
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpLTM(clump, m);
    const float heading = std::atan2(RwGetMatrixElement(m, 2, 0), RwGetMatrixElement(m, 0, 0)) / kDegToRad;
    RwDestroyMatrix(m);
    return NormalizeDegrees(heading);
}

// Horizontal distance from the robot's base.
float from_base(const RobotEntry& robot, const RwV3d& p) {
    RwV3d base;
    // A robot without a separate base clump is measured from its own origin.
    RwGetClumpOrigin(robot.base ? robot.base : robot.clump, &base);
    return std::hypot(p.x - base.x, p.z - base.z);
}

// A number of 0 or less means that the record names no vertex, so the lookup is not tried.
bool own_vertex(RwClump clump, int n, RwV3d& out) { return n > 0 && RwGetClumpVertex(clump, n, &out); }

bool gun_pose(SimWindowContext& context, RwClump object, WeldPose& out) {
    RwClump gun = TypeOf(object) == "WELDGUN" ? object : weld_state(context).equipment.gun;
    const koObjectData* record = gun ? ObjectRecord(gun) : nullptr;
    RwV3d grip;
    if (!record || !own_vertex(gun, record->capacity, grip)) return false;
    out.host = to_host(WorldPoint(object, grip));
    out.pitch = 90;
    // A heading of 30 degrees gives a roll of 60.
    out.roll = 90 - heading_of(object);
    return true;
}

}  // namespace

bool WeldTargetPose(SimWindowContext& context, WeldTargetRule rule, RwClump object, const RobotEntry& robot,
                    WeldPose& out) {
    if (rule == WeldTargetRule::Gun) return gun_pose(context, object, out);
    const koObjectData* record = object ? ObjectRecord(object) : nullptr;
    RwV3d first, second;
    // The record's capacity and digitalInput fields serve here as vertex numbers. Both vertices
    // must exist, even for a rule that uses only one, because their distances are compared below.
    if (!record || !own_vertex(object, record->capacity, first) || !own_vertex(object, record->digitalInput, second))
        return false;
    // The offset is added before WorldPoint, so it follows the object's own axes and turns with
    // it.
    if (rule == WeldTargetRule::Part && TypeOf(robot.clump) == "KO9") first = {first.x + 0.02f, first.y + 0.02f, first.z};
    const RwV3d p1 = WorldPoint(object, first), p2 = WorldPoint(object, second);
    const bool secondFarther = from_base(robot, p2) > from_base(robot, p1);
    out.roll = 90;
    switch (rule) {
        case WeldTargetRule::JigFirst:
            out.host = to_host(p1);
            // The two pitches mirror each other about 90 (90 - 25 and 90 + 25), so the tilt
            // reverses when the jig is turned round relative to the robot.
            out.pitch = secondFarther ? 65 : 115;
            break;
        case WeldTargetRule::JigSecond:
            out.host = to_host(p2);
            out.pitch = secondFarther ? 135 : 45;
            break;
        case WeldTargetRule::Part: {
            RwV3d origin;
            RwGetClumpOrigin(object, &origin);
            out.host = to_host(p1);
            // Here the part's origin takes the place of the second vertex in the distance
            // comparison.
            out.pitch = from_base(robot, origin) < from_base(robot, p1) ? 135 : 45;
            break;
        }
        default:
            out.host = to_host(p2);
            out.pitch = 90;
            break;
    }
    return true;
}

namespace {

// The tag of the hit part or of the nearest parent carrying one of two tags.
int tag_among(RwClump hit, RwClump root, int a, int b) {
    // The walk stops below the root, so the root's own tag is not considered.
    for (RwClump c = hit; c && c != root; c = RwGetClumpParent(c)) {
        const int tag = RwGetClumpTag(c);
        if (tag == a || tag == b) return tag;
    }
    return 0;
}

// A part seated on a full clamp 2 of a WELDJIG1, above the clamp: the tool
// goes just above the part's origin.
bool on_full_clamp(RwClump hit, RwV3d& at) {
    const RwClump clamp = hit ? RwGetClumpParent(hit) : 0;
    // Only the direct parent of the hit part counts as its clamp, and it needs at least three
    // children to be full.
    if (!clamp || RwGetClumpTag(clamp) != 2 || RwGetClumpNumChildren(clamp) < 3) return false;
    RwV3d part, below;
    RwGetClumpOrigin(hit, &part);
    RwGetClumpOrigin(clamp, &below);
    // A part level with the clamp's origin or below it is not seated. With the part at y 0.050 and
    // the clamp at 0.030, the target's y is 0.052.
    if (part.y <= below.y) return false;
    at = {part.x, part.y + 0.002f, part.z};
    return true;
}

}  // namespace

int WeldTargetOfClick(SimWindowContext& context, RwClump object, RwClump hitPart, WeldTarget& out) {
    const RobotEntry* robot = EntryOfSlot(context, 1);
    if (!robot || !object) return 0;
    const std::string type = TypeOf(object);
    WeldTargetRule rule;
    if (type == "WELDGUN" || type == "GUNSTAND" || NameOf(object) == "GUNSTAND1") {
        rule = WeldTargetRule::Gun;
    } else if (type == "WELDJIG1") {
        const int tag = tag_among(hitPart, object, 2, 3);
        if (tag == 0) return 0;
        rule = tag == 2 ? WeldTargetRule::JigFirst : WeldTargetRule::JigSecond;
    } else if (type == "WELDJIGA") {
        // Unlike WELDJIG1, a click that finds neither tag still yields a target, by the Plain
        // rule.
        rule = tag_among(hitPart, object, 3, 4) ? WeldTargetRule::Part : WeldTargetRule::Plain;
    } else {
        return 0;
    }
    WeldPose pose;
    if (!WeldTargetPose(context, rule, object, *robot, pose)) return 0;
    out.point = to_scene(pose.host);
    // This must follow to_scene, since on_full_clamp writes a scene point. When it returns false
    // it leaves the point alone; pitch and roll stay those of JigFirst either way.
    if (rule == WeldTargetRule::JigFirst) on_full_clamp(hitPart, out.point);
    out.pitch = pose.pitch;
    out.roll = pose.roll;
    out.addBaseToRoll = rule == WeldTargetRule::Gun;
    return 1;
}

}  // namespace ko3d
