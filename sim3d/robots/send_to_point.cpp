/*
 * Turns a click in a cell window into joint values for the host. The picked scene point and the
 * stored send options give a tool target, which is converted to the solver's frame and solved for
 * five angles. If the solver fails or the base would pass a stop, a robot on a slide may get a new
 * slide position and a second solve; a target still out of reach is refused with a beep and a
 * message. LoadIkParameters has to run before SolveRobotIk. Scene lengths are metres, slide values
 * micrometres and stored arm joints thousandths of a degree.
 */
#include "sim3d/robots/send_to_point.h"

#include <algorithm>
#include <cmath>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/language.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/kinematics/robot_kinematics.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/objects/scene_picking.h"
#include "sim3d/robots/robot_equipment_hooks.h"
#include "sim3d/robots/robot_parts.h"
#include "sim3d/robots/robot_replies.h"

namespace ko3d {
namespace {

// With both switches 0 the tool gets pitch -90 and roll 0; the last two are approach heights in
// millimetres, 10 normally and 100 for mode 8.
constexpr std::int32_t kDefaultSendOptions[6] = {0, 0, -90, 0, 10, 100};

float world_heading_radians(RwClump clump) {
    const RwMatrix m = RwScratchMatrix();
    RwGetClumpLTM(clump, m);
    return -std::atan2(RwGetMatrixElement(m, 0, 2), RwGetMatrixElement(m, 0, 0));
}

// A scene point in the solver's frame of the robot's base part.
void to_robot_frame(const RobotEntry& entry, const RwV3d& p, float target[3]) {
    // The solver's axes are scene -x, z and -y, which is why the origin is added to x but
    // subtracted from y below. Height ends up as min.y - p.y: a point at 0.5 over a base whose box
    // starts at 0.1 gives z = -0.4.
    float x = -p.x, y = p.z, z = -p.y;
    const RwClump base = entry.base ? entry.base : entry.clump;
    RwV3d origin;
    RwGetClumpOrigin(base, &origin);
    RwV3d min, max;
    ClumpExtent(base, kExtentBox, &min, &max);
    x += origin.x;
    y -= origin.z;
    z += min.y;
    const float h = world_heading_radians(base);
    if (std::fabs(h) >= 0.0005f) RotateInXZ(x, y, h);
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

constexpr float kGunReach = 0.069f;
constexpr float kTemplateReach = 0.026f;

// A click on a welding gun, its stand or a jig: the equipment's own target.
bool equipment_target(SimWindowContext& context, RwClump root, RwClump hit, WeldTarget& out) {
    const std::string type = TypeOf(root);
    const bool equipment = type == "WELDGUN" || type == "GUNSTAND" || NameOf(root) == "GUNSTAND1" ||
                           type == "WELDJIG1" || type == "WELDJIGA";
    const auto target = robot_equipment_hooks().weldTarget;
    return equipment && target && target(context, root, hit, out);
}

// Where a click on an object sends the tool: its origin, or for a template
// the point its part 2 marks (vertex 33).
RwV3d object_target(RwClump root) {
    RwV3d p;
    const RwClump marked = TypeOf(root) == "TEMPLATE" ? RwFindTaggedClump(root, 2) : 0;
    if (marked && WorldVertex(marked, 33, p)) return p;
    RwGetClumpOrigin(root, &p);
    return p;
}

int refuse(SimWindowContext& context) {
    scene_views().beep();
    SendLineMessage(&context, ApplicationString("TargetIsOutOfRobotsReach"));
    return 0;
}

constexpr float kClearance = 200000;

void turn(float& x, float& y, float radians) {
    if (std::fabs(radians) >= 0.0005f) RotateInXZ(x, y, radians);
}

float clear_of_robot(float x, float y, float r, float travel) {
    // Steps in only when the target passes within 0.2 m sideways and the slide is strictly between
    // its ends. With a travel of 1000000, y = r = -500000 gives -300000, and y = r = -100000 gives
    // -300000 too.
    if (std::fabs(x) >= kClearance || r <= -travel || r >= 0) return r;
    const bool near = y > 0 ? std::fabs(r) < travel + kClearance : std::fabs(r) < kClearance;
    return near ? r - kClearance : r + kClearance;
}

// The base would turn past a stop: move the slide until the target lies on
// the line of the nearer stop, else of the other one, within the travel.
// `ahead` is the target's distance along the slide from the base at r.
float slide_to_base_stop(const SlideGeometry& slide, float x, float ahead, float r, double degrees) {
    const float s = slide.heading * kDegToRad, T = slide.travel;
    const float m1 = s - slide.baseMax * kDegToRad, m2 = s - slide.baseMin * kDegToRad;
    const float a = static_cast<float>(degrees) * kDegToRad;
    const float n = std::fabs(a - m1) >= std::fabs(a + m2) ? m2 : m1;
    // Moves the base by the difference between wanted and present distance, leaving the target
    // where it is: with tan(n) * x = 300000, ahead = 100000 and r = -500000, r becomes -700000 and
    // ahead 300000, so r + ahead stays -400000.
    r -= std::tan(n) * x - ahead;
    ahead = std::tan(n) * x;
    if (r < -T || r > 0) {
        const float other = n == m1 ? m2 : m1;
        r -= std::tan(other) * x - ahead;
        ahead = std::tan(other) * x;
        // Neither stop's line can be reached within the travel, so the slide goes to the end it
        // overran.
        if (r < -T || r > 0) return r < -T ? -T : 0;
    }
    return clear_of_robot(x, ahead, r, T);
}

}  // namespace

int SlideReposition(const SlideGeometry& slide, float x, float y, std::int32_t& value) {
    const float s = slide.heading * kDegToRad, T = slide.travel;
    turn(x, y, -s);
    // The target came relative to the base at its present slide value; adding that value makes y a
    // position on the slide itself, so the clamp below puts the base level with the target where
    // the travel allows.
    y += static_cast<float>(value);
    float r = std::clamp(y, -T, 0.0f);
    r = clear_of_robot(x, y, r, T);
    float bx = x, by = y - r;
    turn(bx, by, s);
    const double a = std::atan2(static_cast<double>(by), static_cast<double>(bx)) * 180.0 / 3.141592653589793;
    // The limits have the opposite sign to the angle: baseMin -150 and baseMax 120 allow a from
    // -120 to 150.
    if (-slide.baseMin < a || a < -slide.baseMax) r = slide_to_base_stop(slide, x, y - r, r, a);
    value = static_cast<std::int32_t>(r);
    return 1;
}

void SetRobotSendOptions(SimWindowContext& context, const std::int32_t* options, int reset) {
    const std::int32_t* from = reset ? kDefaultSendOptions : options;
    // A null pointer without reset leaves the stored options alone.
    if (from) std::copy(from, from + 6, context.sendOptions);
}

short SimSetSendOptions(const std::int32_t* options) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    SetRobotSendOptions(*context, options, 0);
    return 1;
}

void GetSendTargetOrientation(SimWindowContext& context, int mode, float& pitch, float& roll, float& approach) {
    const std::int32_t* o = context.sendOptions;
    const auto& joints = cell_state(context).jointStore[1];
    // Keeps the present tool pitch by adding up three stored joints: 30000, 40000 and 20000 give
    // -90 degrees.
    pitch = o[0] ? static_cast<float>(-(joints[1] + joints[2] + joints[3])) / 1000.0f : static_cast<float>(o[2]);
    roll = o[1] ? static_cast<float>(joints[4]) / 1000.0f : static_cast<float>(o[3]);
    approach = static_cast<float>(mode == 8 ? o[5] : o[4]) / 1000.0f;
}

int SendRobotToolToPoint(SimWindowContext& context, CameraView& view, int mode, int x, int y, int slot) {
    SceneHit hit;
    if (!scene_picker().pick(context, view, x, y, hit)) {
        SendLineMessage(&context, ApplicationString("NoObjectFound"));
        return 0;
    }
    return SendRobotToolToScenePoint(context, mode, hit.clump, hit.point, slot);
}

int SendRobotToolToScenePoint(SimWindowContext& context, int mode, RwClump hit, const RwV3d& point, int slot) {
    RobotEntry* entry = EntryOfSlot(context, slot);
    if (!entry || entry->kinematicsIndex < 0) return 0;
    const KinematicsEntry& row = KinematicsTable()[static_cast<std::size_t>(entry->kinematicsIndex)];
    float pitch = 0, roll = 0, approach = 0;
    GetSendTargetOrientation(context, mode, pitch, roll, approach);
    RwV3d p = point;
    bool baseInRoll = false;
    if (mode == 7 && hit) {
        const RwClump root = RwGetClumpRoot(hit);
        WeldTarget weld;
        if (equipment_target(context, root, hit, weld)) {
            // The hook's pitch is used unnegated and no approach is added, unlike the other
            // targets.
            p = weld.point;
            pitch = weld.pitch;
            roll = weld.roll;
            baseInRoll = weld.addBaseToRoll;
        } else {
            p = object_target(root);
            p.y += approach;
            pitch = -pitch;
        }
    } else {
        // The tool point is the gripper's; a held gun or template reaches lower.
        if (entry->weldGun)
            p.y += kGunReach;
        else if (entry->grippedObject && TypeOf(entry->grippedObject) == "TEMPLATE")
            p.y += kTemplateReach;
        p.y += approach;
        pitch = -pitch;
    }
    float target[5] = {0, 0, 0, pitch, roll};
    to_robot_frame(*entry, p, target);
    LoadIkParameters(entry->kinematicsIndex);
    float angles[5] = {};
    std::uint8_t unreachable = 0;
    SolveRobotIk(target, angles, &unreachable, 1);
    auto& store = cell_state(context).jointStore[static_cast<std::size_t>(slot)];
    const koObjectData* record = ObjectRecord(entry->clump);
    const bool onSlide =
        record && record->slideLength > 0.01f && entry->slideJoint > 0 && entry->slideJoint < kJointStoreSize;
    std::int32_t slideValue = onSlide ? store[static_cast<std::size_t>(entry->slideJoint)] : 0;
    float base = angles[0] / kDegToRad;
    if (onSlide && (unreachable || base > -row.BaseMin || base < -row.BaseMax)) {
        const std::int32_t before = slideValue;
        SlideReposition({record->scale[0], record->slideLength * 1000000.0f, row.BaseMin, row.BaseMax},
                        target[0] * 1000000.0f, target[1] * 1000000.0f, slideValue);
        // If the slide stayed put, a second solve would give the same answer, so the first verdict
        // stands.
        if (slideValue != before) {
            // The base moves along the slide: the target comes that much nearer.
            float dx = 0, dy = static_cast<float>(slideValue - before) / 1000000.0f;
            turn(dx, dy, record->scale[0] * kDegToRad);
            target[0] -= dx;
            target[1] -= dy;
            unreachable = 0;
            SolveRobotIk(target, angles, &unreachable, 1);
            base = angles[0] / kDegToRad;
        }
    }
    // The solver's fifth angle is overwritten: roll is used as asked, plus the base angle where a
    // weld target wants it.
    angles[4] = roll * kDegToRad + (baseInRoll ? angles[0] : 0);
    if (unreachable) return refuse(context);
    // The 0.001 degree margin keeps rounding from refusing a target that lies on a stop.
    if (base > -row.BaseMin + 0.001f || base < -row.BaseMax - 0.001f) return refuse(context);
    float values[9] = {};
    // Radians to thousandths of a degree: pi/2 becomes 90000.
    for (int i = 0; i < 5; ++i) values[i] = angles[i] / 0.000017453289f;
    // Joints the solver does not handle keep their stored values; otherwise the host would receive
    // zeros for them.
    for (int i = 5; i < 8; ++i) values[i] = static_cast<float>(store[static_cast<std::size_t>(i)]);
    if (onSlide && entry->slideJoint < 8) values[entry->slideJoint] = static_cast<float>(slideValue);
    SendLineMessage(&context, " ");
    cell_state(context).liftPending = true;
    SendSetJoint(context, values);
    return 1;
}

}  // namespace ko3d
