/*
 * Queues a pick or a put by one of the station's two arms as a timed series of small joint steps
 * around one gripper action. CimPneumaticTransfer checks the object, chooses the arm from its
 * type, works out where it will hang and switches the gripper flag. arm_stroke is then called for
 * the way out and for the way back, with the action queued between the two.
 */
#include "sim3d/cim/cim_pneumatic.h"

#include <cstring>

#include "platform/time/clock.h"
#include "sim3d/cim/cim_lookup.h"
#include "sim3d/line/cim_robots.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

constexpr int kTemplateArm = 1;
constexpr int kPartArm = 2;

struct Stroke {
    bool fetch;
    int arm;
    bool self;  // the station moves its own objects
    // True for the way out, which uses the negated lift and rotation.
    bool first;
    std::uint32_t start;
};

void add_joint_step(SimWindowContext& context, CimRobotEntry& e, int arm, float lift, float turn, std::uint32_t at) {
    const float values[5] = {lift, turn, 0, 0, 0};
    AddCimMove(context, e, values, static_cast<float>(arm), at);
}

// One stroke of the arm: a lift alone, or a swing and a lift in turn (the
// swing first on the way out, the lift first on the way back).
void arm_stroke(SimWindowContext& context, CimRobotEntry& e, const Stroke& s) {
    // These are the values of the way back. The way out negates them, so the two strokes add up to
    // zero and the arm ends where it started.
    float rotation = s.arm == kTemplateArm ? -180.0f : 90.0f;
    float lift = s.arm == kTemplateArm ? 0.07f : 0.1f;
    if (s.first) {
        rotation = -rotation;
        lift = -lift;
    }
    // A stroke has 16 steps of a 32nd of the move time, so two strokes fill it: for 3200 a step is
    // 100 and the way back starts at 1600.
    const std::uint32_t dt = static_cast<std::uint32_t>(e.timePerMove / 32);
    std::uint32_t at = s.start;
    // No swing when fetching with the part arm or from the station itself, nor when placing a
    // template on another device.
    const bool liftOnly = (s.fetch && (s.arm == kPartArm || s.self)) || (!s.fetch && s.arm == kTemplateArm && !s.self);
    if (liftOnly) {
        for (int k = 0; k < 16; ++k, at += dt) add_joint_step(context, e, s.arm, lift / 16, 0, at);
        return;
    }
    for (int half = 0; half < 2; ++half) {
        const bool turning = (half == 0) == s.first;
        for (int k = 0; k < 8; ++k, at += dt)
            add_joint_step(context, e, s.arm, turning ? 0 : lift / 8, turning ? rotation / 8 : 0, at);
    }
}

}  // namespace

int CimPneumaticTransfer(SimWindowContext& context, CimRobotEntry& e, int r, int o, int d, int i, bool fetch) {
    if (i == 3 || o == d) return 0;
    const RwClump object = FindLineObject(context, o);
    koObjectData* record = object ? ObjectRecord(object) : nullptr;
    if (!record) return 0;
    const bool isTemplate = std::strncmp(record->type, "TEMPLATE", sizeof record->type) == 0;
    if (!isTemplate && std::strncmp(record->type, "PART", sizeof record->type) != 0) return 0;
    const int arm = isTemplate ? kTemplateArm : kPartArm;
    PlaceInWorld place;
    if (!DevicePlaceWorld(context, d, i, place)) return 0;
    e.approachAngle = 0;
    const bool self = r == d;
    const int capacity = record->capacity;
    RwClump hang = place.hang;
    float offset[3] = {place.position[0], place.position[1], place.position[2]};
    if (fetch) {
        // The flag is switched when the action is queued, not when it runs, so a second fetch
        // without a put in between is dropped silently.
        if (!e.gripperOpen) return 0;
        // A fetched object hangs on the arm's own part, so the place found above gives way to a
        // fixed offset in that part's frame.
        hang = RwFindTaggedClump(e.robot, isTemplate ? 103 : 203);
        offset[0] = isTemplate ? -0.1f : 0.0f;
        offset[1] = isTemplate ? -0.035f : -0.075f;
        offset[2] = 0;
        e.gripperOpen = 0;
        if (capacity == 1 || capacity == 2) {
            // Off the inclined places first, onto the arm's pick-up point.
            const RwMatrix m = RwScratchMatrix();
            RwTranslateMatrix(m, -0.171875f, 0.845f, 0.3325f, rwREPLACE);
            RwTransformClumpJoint(object, m, rwREPLACE);
        }
    } else {
        if (e.gripperOpen) return 0;
        e.gripperOpen = 1;
        if (self) e.approachAngle = 90;
    }
    const int action = fetch ? kCimGrip : kCimPlace;
    // Objects with capacity 3 get no strokes: a put queues its action alone, and a fetch changes
    // only the flag.
    if (capacity == 3) {
        if (!fetch) AddCimGripperAction(context, e, action, e.approachAngle, offset, object, hang, 0);
        return 0;
    }
    const std::uint32_t now = platform::tick_count();
    arm_stroke(context, e, {fetch, arm, self, true, now});
    AddCimGripperAction(context, e, action, e.approachAngle, offset, object, hang, 0);
    arm_stroke(context, e, {fetch, arm, self, false, now + static_cast<std::uint32_t>(e.timePerMove / 2)});
    return 0;
}

}  // namespace ko3d
