/*
 * Decides whether a robot can serve a station or object, and keeps the 2D connection display of a
 * context. For the reach tests, ids are resolved to clumps, the robot's radius comes from its
 * catalogue row, and a point of the target is measured against the robot and its slide. The
 * display is a centre clump and resolved items stored in the conveyor state; setting or removing
 * it renders all views. The koCONNECT functions work on the current context and return 0 without
 * one.
 */
#include "sim3d/conveyors/connections.h"

#include <cmath>
#include <cstring>
#include <string>

#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/scene/object_transforms.h"

namespace ko3d {
namespace {

constexpr float kCrossSlideExtra = 0.14f;

std::string type_of(RwClump clump) {
    // The field's size bounds the scan, since a name or type that fills its array need not end in
    // a zero.
    const koObjectData* r = ObjectRecord(clump);
    return r ? std::string(r->type, strnlen(r->type, sizeof r->type)) : std::string();
}

std::string name_of(RwClump clump) {
    const koObjectData* r = ObjectRecord(clump);
    return r ? std::string(r->name, strnlen(r->name, sizeof r->name)) : std::string();
}

const ObjectTypeEntry* row_of(RwClump clump) { return ObjectTypeRow(FindObjectType(type_of(clump))); }

bool is_cross_slide(const std::string& type) { return type == "KOXY" || type == "KO_X"; }

float horizontal_distance(const RwV3d& a, const RwV3d& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

RwV3d first_vertex_point(RwClump clump) {
    RwV3d origin, vertex;
    RwGetClumpOrigin(clump, &origin);
    // The vertex is an offset added to the clump's origin; if it can't be read, the origin alone
    // is used.
    if (RwGetClumpVertex(clump, 1, &vertex)) {
        origin.x += vertex.x;
        origin.y += vertex.y;
        origin.z += vertex.z;
    }
    return origin;
}

}  // namespace

float RobotReachRadius(RwClump robot) {
    const ObjectTypeEntry* row = row_of(robot);
    const float reach = row ? row->reach : 0.0f;
    // A missing row and a reach of practically zero are treated alike. The exact 0 returned is
    // what callers compare with to give up, after the message has been shown.
    if (std::fabs(reach) <= 0.0005f) {
        ShowSimMessage(4, "Object %s has no radius restriction.", {name_of(robot)});
        return 0;
    }
    return reach;
}

int IsPointInRobotReach(RwClump robot, const RwV3d& point, float radius) {
    RwV3d origin;
    RwGetClumpOrigin(robot, &origin);
    // Height plays no part, and a point exactly at the radius is outside.
    if (horizontal_distance(origin, point) < radius) return 1;
    const koObjectData* record = ObjectRecord(robot);
    const float s = record ? record->slideLength : 0.0f;
    if (s < 0.01f) return 0;
    const float a = GetClumpJointAngle(robot) * kDegToRad;
    const float ux = s * std::sin(a), uz = s * std::cos(a);
    // The slide is sampled from its far end towards the origin, which was already tested and is
    // left out. A slide of 0.5 gives n = floor(6 * 0.5 + 1) = 4 samples, at 0.5, 0.375, 0.25 and
    // 0.125 from the origin; the spacing stays below 1/6 at every length.
    const int n = static_cast<int>(std::floor(6 * s + 1));
    for (int k = 0; k < n; ++k) {
        const RwV3d sample{origin.x - ux + k * ux / n, origin.y, origin.z - uz + k * uz / n};
        if (horizontal_distance(sample, point) < radius) return 1;
    }
    return 0;
}

// Stops at the first item that can't be found: earlier items are already filled in, later ones are
// untouched. Callers that must not show a partial result therefore pass a copy.
bool ResolveConnectionItems(SimWindowContext& context, ConnectionItem* items, int count) {
    for (int i = 0; i < count; ++i) {
        ConnectionItem& item = items[i];
        const RwClump object = FindObjectByIntID(context, item.intId);
        if (!object) return false;
        item.clump = object;
        if (type_of(object) != "CNV") continue;
        item.clump = RwFindTaggedClump(object, item.station);
        // Getting the conveyor's own clump back means that no station below it carries the tag, so
        // it counts as not found.
        if (!item.clump || item.clump == object) {
            item.clump = 0;
            ShowSimMessage(4, "Cannot find station %d in %s.", {std::to_string(item.station), name_of(object)});
            return false;
        }
    }
    return true;
}

short koCONNECT_IsStationCanConnected(int robotId, ConnectionItem item) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    const RwClump robot = FindObjectByIntID(*context, robotId);
    if (!robot) return 0;
    // The item was passed by value, so filling in its clump doesn't reach the caller.
    if (!ResolveConnectionItems(*context, &item, 1)) {
        ShowSimMessage(4, "Cannot find station %d in conveyer %d.",
                       {std::to_string(item.station), std::to_string(item.intId)});
        return 0;
    }
    const float radius = RobotReachRadius(robot);
    if (radius == 0) return 0;
    return static_cast<short>(IsPointInRobotReach(robot, first_vertex_point(item.clump), radius));
}

short koCONNECT_IsObjectCanConnected(int robotId, int objectId) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    const RwClump robot = FindObjectByIntID(*context, robotId);
    const RwClump object = FindObjectByIntID(*context, objectId);
    if (!robot || !object) return 0;
    const ObjectTypeEntry* row = row_of(object);
    // Such objects are accepted before the reach is looked up, so a robot without a radius can
    // serve them too, and no message appears.
    if (row && static_cast<std::int16_t>(row->alwaysConnectable) != 0) return 1;
    float radius = RobotReachRadius(robot);
    if (radius == 0) return 0;
    // Added once, even when both robot and object are cross slides.
    if (is_cross_slide(type_of(robot)) || is_cross_slide(type_of(object))) radius += kCrossSlideExtra;
    RwV3d origin;
    RwGetClumpOrigin(object, &origin);
    const float h = GetClumpAngleY(object) * kDegToRad;
    // Without a row the offset is zero and the object's origin is tested. With an angle of 90
    // degrees an offset of (1, 0, 0) turns into (0, 0, -1). The small lift in y has no effect on
    // the horizontal test.
    const float cx = row ? row->connectPoint[0] : 0, cy = row ? row->connectPoint[1] : 0,
                cz = row ? row->connectPoint[2] : 0;
    // The connection offset turns with the object about the vertical axis.
    const RwV3d point{origin.x + cx * std::cos(h) + cz * std::sin(h), origin.y + cy + 0.001f,
                      origin.z + cz * std::cos(h) - cx * std::sin(h)};
    return static_cast<short>(IsPointInRobotReach(robot, point, radius));
}

short koCONNECT_Set2DConnectionShow(int centreId, int count, const ConnectionItem* items) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    ConnectionDisplay& display = conveyor_state(*context).connections;
    // The old display goes before the new request is checked, so a request that fails leaves no
    // lines on screen.
    if (display.shown) {
        ForgetConnectionDisplay(*context);
        scene_views().render_all(*context);
    }
    const RwClump centre = FindObjectByIntID(*context, centreId);
    if (!centre) {
        ShowSimMessage(4, "koCONNECT_Set2DConnectionShow Error:\nCenter object not found");
        return 0;
    }
    // Null items or a count of 0 or less give an empty list, and the centre is then shown without
    // lines. Resolving works on this copy, and the display is filled in only when every item was
    // found.
    std::vector<ConnectionItem> copy(items, items + (items && count > 0 ? count : 0));
    if (!ResolveConnectionItems(*context, copy.data(), static_cast<int>(copy.size()))) {
        ShowSimMessage(4, "koCONNECT_Set2DConnectionShow Error:\nConnection Error");
        return 0;
    }
    display.centre = centre;
    display.items = std::move(copy);
    display.shown = true;
    scene_views().render_all(*context);
    return 1;
}

short koCONNECT_Get2DConnectionShow(int centreId) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    const ConnectionDisplay& display = conveyor_state(*context).connections;
    // The test for a centre keeps a failed lookup, which yields null, from matching an empty one.
    return display.shown && display.centre && display.centre == FindObjectByIntID(*context, centreId) ? 1 : 0;
}

short koCONNECT_Remove2DConnectionShow() {
    SimWindowContext* context = CurrentContext();
    if (!context || !conveyor_state(*context).connections.shown) return 0;
    ForgetConnectionDisplay(*context);
    scene_views().render_all(*context);
    return 1;
}

void ForgetConnectionDisplay(SimWindowContext& context) { conveyor_state(context).connections = ConnectionDisplay{}; }

}  // namespace ko3d
