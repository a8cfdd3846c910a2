/*
 * Keeps the stock of the feeders and the inputs that report it. A FEEDER works from its output:
 * FeederPushAction tries the template at the exit against the robot in slot 1, then creates a
 * copy. A gravity feeder works from the grasp instead: PartLeavesSupport counts the taken part off
 * and has RefillGravityFeeder copy it. In both, capacity is lowered first and the new part's
 * internal id is extId * 100 + capacity, so the count also tells which part came last.
 */
#include "sim3d/robots/feeders.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/log/safe_format.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/language.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/machines/digital_channels.h"
#include "sim3d/machines/machine_impacts.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/objects/scene_objects_api.h"
#include "sim3d/machines/task_kinds.h"
#include "sim3d/robots/part_supports.h"
#include "sim3d/robots/robot_impacts.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d {
namespace {

constexpr float kFeederExit = 0.032f;
constexpr float kOutOfSight = 100;
constexpr float kRefillLift = 10;

// Replaces the part's whole joint instead of adding to it, so repeated calls do not add up.
void place_template(RwClump part, float x) {
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, x, 0, 0, rwREPLACE);
    RwTransformClumpJoint(part, m, rwREPLACE);
}

// The part pushed last still in the feeder's exit blocks the next one.
bool exit_blocked(SimWindowContext& context, RwClump feeder, const koObjectData& record) {
    // The count was lowered before the last copy was made, so it still gives that copy's id:
    // feeder 3 with 4 left last pushed part 304. If no such part exists, the exit is free.
    const RwClump last = FindPartByIntID(context, record.extId * 100 + record.capacity);
    if (!last) return false;
    RwV3d at, origin;
    RwGetClumpOrigin(last, &at);
    RwGetClumpOrigin(feeder, &origin);
    // A fresh copy is created 0.032 above the feeder's origin, inside these limits. Moved 0.025 or
    // more along x or z, it no longer blocks.
    return std::abs(at.x - origin.x) < 0.025f && std::abs(at.z - origin.z) < 0.025f && std::abs(at.y - origin.y) < 0.1f;
}

// A copy of a part's record as a new scene object at a world point, named
// by its feeder and number (names are unique in a scene).
bool create_copy(SimWindowContext& context, const koObjectData& part, const koObjectData& feeder, std::int32_t id,
                 const RwV3d& at) {
    koObjectData copy = part;
    copy.intId = id;
    // External ids are unique in a scene too; the copy is the feeder's own.
    copy.extId = 0;
    // Part 304 of a feeder named F1 becomes F1_4.
    const std::string name = std::string(feeder.name).substr(0, 20) + "_" + std::to_string(id % 100);
    // Clearing the field and holding one byte back below keeps the name NUL-terminated even when
    // it is cut.
    std::memset(copy.name, 0, sizeof copy.name);
    std::memcpy(copy.name, name.data(), std::min(name.size(), sizeof copy.name - 1));
    // SimCreateAtLocation is given no context, so the window has to be made current first.
    SetCurrentContext(&context);
    return SimCreateAtLocation(copy, at.x, at.y, at.z, 0) != 0;
}

void push_copy(SimWindowContext& context, RwClump feeder, const koObjectData& feederRecord, RwClump part) {
    RwV3d origin;
    RwGetClumpOrigin(feeder, &origin);
    const std::int32_t id = feederRecord.extId * 100 + feederRecord.capacity;
    if (!create_copy(context, *ObjectRecord(part), feederRecord, id, {origin.x, origin.y + kFeederExit, origin.z}))
        return;
    // It rides with the feeder until a gripper takes it.
    if (const RwClump pushed = FindPartByIntID(context, id)) {
        DetachKeepingWorld(pushed);
        AttachKeepingWorld(pushed, feeder);
    }
}

}  // namespace

short FeederPushAction(SimWindowContext& context, RwClump feeder, int value) {
    koObjectData* record = ObjectRecord(feeder);
    if (value != 1 || !record || !SlotObject(context, 1)) return 0;
    // The feeder's color field holds the internal id of its template part, not a colour.
    const RwClump part = FindPartByIntID(context, record->color);
    if (record->capacity <= 0) {
        SendLineMessage(&context, platform::format_message(ApplicationString("NotPartsInFeeder"), {record->name}));
        return 0;
    }
    if (!part || exit_blocked(context, feeder, *record)) {
        SendLineMessage(&context, ApplicationString("CannotPlacePart"));
        return 0;
    }
    // The template stands in for the new part while the impact check runs, and goes out of sight
    // again whatever the result, before either way out. A robot without an entry is not checked
    // and counts as clear.
    place_template(part, kFeederExit);
    RobotEntry* robot = FindRobotEntry(context, SlotObject(context, 1));
    const bool inTheWay = robot && RunRobotImpactCheck(context, *robot, 1, true, kImpactNone).hit;
    place_template(part, kOutOfSight);
    if (inTheWay) {
        SendLineMessage(&context, ApplicationString("CannotPlacePart"));
        return 0;
    }
    SendLineMessage(&context, " ");
    // Has to come before push_copy, which takes the new part's id from the lowered count.
    --record->capacity;
    SetFeederInput(context, feeder, 1);
    push_copy(context, feeder, *record, part);
    scene_views().beep();
    return 1;
}

// Must run while the taken part is still in its place, since its world matrix places the next one.
// CloseGripperOnPart keeps to this by leaving the support before it turns or detaches the part.
RwClump RefillGravityFeeder(SimWindowContext& context, RwClump feeder, RwClump taken) {
    const koObjectData* feederRecord = ObjectRecord(feeder);
    const koObjectData* takenRecord = ObjectRecord(taken);
    if (!feederRecord || !takenRecord) return 0;
    const std::int32_t id = feederRecord->extId * 100 + feederRecord->capacity;
    if (!create_copy(context, *takenRecord, *feederRecord, id, {0, kOutOfSight, 0})) return 0;
    const RwClump next = FindPartByIntID(context, id);
    if (!next) return 0;
    const RwMatrix world = RwCreateMatrix();
    RwGetClumpLTM(taken, world);
    DetachKeepingWorld(next);
    // With the copy detached, its joint is its world placement, so the taken part's world matrix
    // can go in directly. Attaching it to the feeder afterwards keeps that placement.
    RwTransformClumpJoint(next, world, rwREPLACE);
    RwDestroyMatrix(world);
    AttachKeepingWorld(next, feeder);
    const RwMatrix up = RwScratchMatrix();
    RwTranslateMatrix(up, 0, kRefillLift, 0, rwREPLACE);
    RwTransformClumpJoint(next, up, rwPOSTCONCAT);
    return next;
}

void PartLeavesSupport(SimWindowContext& context, RwClump support, RwClump part, const RwV3d& point) {
    // The support may be a clump deep inside a device, and the device's record is looked up at its
    // root.
    const RwClump root = support ? RwGetClumpRoot(support) : 0;
    koObjectData* record = root ? ObjectRecord(root) : nullptr;
    if (!record) return;
    const std::string type = record->type;
    if (type == "FEEDER") SetFeederInput(context, root, 0);
    if (type == "EXTABLE") SetExtableInputs(context, root, ExtableSensorIndex(root, point), 0);
    if (type != "GRVFDR" || record->capacity < 1) return;
    // From 3 the count goes to 2 and a next part is made. From 1 it goes to 0, the input drops and
    // nothing is refilled.
    --record->capacity;
    if (record->capacity == 0) {
        SetFeederInput(context, root, 0);
        return;
    }
    if (part) {
        // If no copy could be made, partUnderTest keeps its old value.
        if (const RwClump next = RefillGravityFeeder(context, root, part)) cell_state(context).partUnderTest = next;
    }
}

// A gravity feeder gets null here, as it answers to a part being taken and not to an output.
short (*FeederActionOf(const char* type))(SimWindowContext&, RwClump, int) {
    return std::strcmp(type, "FEEDER") == 0 ? FeederPushAction : nullptr;
}

}  // namespace ko3d
