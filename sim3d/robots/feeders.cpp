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
#include "sim3d/robots/robot_impacts.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d {
namespace {

constexpr float kFeederExit = 0.032f;
constexpr float kOutOfSight = 100;

void place_template(RwClump part, float x) {
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, x, 0, 0, rwREPLACE);
    RwTransformClumpJoint(part, m, rwREPLACE);
}

void set_feeder_input(SimWindowContext& context, const koObjectData& feeder, int value) {
    if (feeder.digitalInput > 0) SetInputChannel(context, 1, feeder.digitalInput - 1, value);
}

// The part pushed last still in the feeder's exit blocks the next one.
bool exit_blocked(SimWindowContext& context, RwClump feeder, const koObjectData& record) {
    const RwClump last = FindObjectByIntID(context, record.extId * 100 + record.capacity);
    if (!last) return false;
    RwV3d at, origin;
    RwGetClumpOrigin(last, &at);
    RwGetClumpOrigin(feeder, &origin);
    return std::abs(at.x - origin.x) < 0.025f && std::abs(at.z - origin.z) < 0.025f && std::abs(at.y - origin.y) < 0.1f;
}

void push_copy(SimWindowContext& context, RwClump feeder, const koObjectData& feederRecord, RwClump part) {
    koObjectData copy = *ObjectRecord(part);
    copy.intId = feederRecord.extId * 100 + feederRecord.capacity;
    // Names are unique in a scene: the copy is named by its feeder and number.
    const std::string name = std::string(feederRecord.name).substr(0, 20) + "_" + std::to_string(feederRecord.capacity);
    std::memset(copy.name, 0, sizeof copy.name);
    std::memcpy(copy.name, name.data(), std::min(name.size(), sizeof copy.name - 1));
    RwV3d origin;
    RwGetClumpOrigin(feeder, &origin);
    SetCurrentContext(&context);
    SimCreateAtLocation(copy, origin.x, origin.y + kFeederExit, origin.z, 0);
}

}  // namespace

short FeederPushAction(SimWindowContext& context, RwClump feeder, int value) {
    koObjectData* record = ObjectRecord(feeder);
    if (value != 1 || !record || !SlotObject(context, 1)) return 0;
    const RwClump part = FindObjectByIntID(context, record->color);
    if (record->capacity <= 0) {
        SendLineMessage(&context, platform::format_message(ApplicationString("NotPartsInFeeder"), {record->name}));
        return 0;
    }
    if (!part || exit_blocked(context, feeder, *record)) {
        SendLineMessage(&context, ApplicationString("CannotPlacePart"));
        return 0;
    }
    place_template(part, kFeederExit);
    RobotEntry* robot = FindRobotEntry(context, SlotObject(context, 1));
    const bool inTheWay = robot && RunRobotImpactCheck(context, *robot, 1, true, kImpactNone).hit;
    place_template(part, kOutOfSight);
    if (inTheWay) {
        SendLineMessage(&context, ApplicationString("CannotPlacePart"));
        return 0;
    }
    SendLineMessage(&context, " ");
    --record->capacity;
    set_feeder_input(context, *record, 1);
    push_copy(context, feeder, *record, part);
    scene_views().beep();
    return 1;
}

void PartLeavesSupport(SimWindowContext& context, RwClump support, RwClump) {
    koObjectData* record = support ? ObjectRecord(RwGetClumpRoot(support)) : nullptr;
    if (!record) return;
    const std::string type = record->type;
    if (type == "FEEDER") set_feeder_input(context, *record, 0);
    if (type != "GRVFDR" || record->capacity < 1) return;
    --record->capacity;
    if (record->capacity == 0) set_feeder_input(context, *record, 0);
}

short (*FeederActionOf(const char* type))(SimWindowContext&, RwClump, int) {
    return std::strcmp(type, "FEEDER") == 0 ? FeederPushAction : nullptr;
}

}  // namespace ko3d
