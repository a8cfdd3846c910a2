#include "sim3d/robots/tool_to_point.h"

#include <cmath>
#include <string>

#include "platform/profile/profile.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/objects/scene_picking.h"
#include "sim3d/robots/robot_parts.h"
#include "sim3d/robots/robot_replies.h"

namespace ko3d {
namespace {

constexpr std::int32_t kStockTag = 400;

bool is_mill(const std::string& type) {
    return type == "1000VDR" || type == "QXM" || type == "TARKROUTER" || type == "PELLION" || type == "SVDR";
}

bool is_lathe(const std::string& type) { return type == "3000VDK" || type == "QXT"; }

// The lathe's bed is inclined: its cross slide's travel along the scene's
// height is this much of the tool's.
constexpr float kLatheSlant = 0.87035f;

bool within_stock(RwClump clump) {
    for (RwClump c = clump; c; c = RwGetClumpParent(c)) {
        if (RwGetClumpTag(c) == kStockTag) return true;
    }
    return false;
}

// The table mills whose tool the machine's record links; the control
// program's 3D machine writes their axis count into the cell file.
bool links_its_tool(const std::string& type) { return type == "PELLION" || type == "SVDR"; }

// The tool below the spindle (tag 100), or the one the machine's record links.
RwClump tool_of(RwClump machine, const std::string& type) {
    if (links_its_tool(type)) {
        const koObjectData* record = ObjectRecord(machine);
        return record ? static_cast<RwClump>(record->digitalInput) : 0;
    }
    const RwClump spindle = RwFindTaggedClump(machine, 100);
    if (!spindle || RwGetClumpNumChildren(spindle) == 0) return 0;
    const RwClump first = RwGetClumpChild(spindle, 0);
    if (RwGetClumpTag(first) == 111) return first;
    const RwClump holder = RwFindTaggedClump(machine, RwGetClumpTag(first) + 10);
    return holder && RwGetClumpNumChildren(holder) > 0 ? RwGetClumpChild(holder, 0) : 0;
}

// A lathe tool's tip: its vertex lowest in the world.
bool lowest_vertex(RwClump tool, RwV3d& tip) {
    bool found = false;
    for (int n = 1; n <= RwGetClumpNumVertices(tool); ++n) {
        RwV3d v;
        if (WorldVertex(tool, n, v) && (!found || v.y < tip.y)) tip = v, found = true;
    }
    return found;
}

RwV3d tool_tip(RwClump tool) {
    RwV3d min, max;
    ClumpExtent(tool, kExtentBox, &min, &max);
    return {(min.x + max.x) / 2, min.y, (min.z + max.z) / 2};
}

// The stock's top corner nearest to a point.
RwV3d nearest_top_corner(RwClump stock, const RwV3d& p) {
    RwV3d min, max;
    ClumpExtent(stock, kExtentBox, &min, &max);
    return {std::fabs(p.x - min.x) < std::fabs(p.x - max.x) ? min.x : max.x, max.y,
            std::fabs(p.z - min.z) < std::fabs(p.z - max.z) ? min.z : max.z};
}

RwClump stock_root(RwClump clump) {
    RwClump stock = clump;
    while (stock && RwGetClumpTag(stock) != kStockTag) stock = RwGetClumpParent(stock);
    return stock;
}

// The moves that take a mill's tool to the target: the table's along X and
// Y (tip less target), the head's along Z (target less tip). 0 without a tool.
int mill_offsets(const SimWindowContext& context, RwClump machine, const std::string& type, int mode, RwClump hit,
                 const RwV3d& point, float offsets[3]) {
    // Three axes are what the moves below drive: a machine set up with
    // another count is not sent.
    if (links_its_tool(type) && platform::get_private_profile_int("Axes1", "NumAxes", 0, context.sceneFile) != 3)
        return 0;
    const RwClump tool = tool_of(machine, type);
    if (!tool) return 0;
    const RwV3d tip = tool_tip(tool);
    const RwV3d target = mode == 12 ? nearest_top_corner(stock_root(hit), point) : point;
    const float dx = tip.x - target.x, dz = tip.z - target.z, dy = target.y - tip.y;
    offsets[0] = type == "TARKROUTER" ? -dz : dx;
    offsets[1] = type == "TARKROUTER" ? -dx : dz;
    offsets[2] = dy;
    return 3;
}

// A lathe's two moves: the carriage to the clicked place along the spindle,
// the cross slide over the stock's top. 0 without a tool, or for a corner,
// which a turned stock has not.
int lathe_offsets(const koObjectData* record, int mode, RwClump hit, const RwV3d& point, float offsets[3]) {
    const RwClump tool = record ? static_cast<RwClump>(record->digitalInput) : 0;
    RwV3d tip;
    if (mode != 11 || !tool || !lowest_vertex(tool, tip)) return 0;
    const RwClump stock = stock_root(hit);
    RwV3d lo, hi, origin;
    RwGetClumpBBox(stock, &lo, &hi);
    RwGetClumpOrigin(stock, &origin);
    const float h = (hi.y - lo.y) / 2, targetY = origin.y + h;
    offsets[0] = point.x - tip.x;
    offsets[1] = h - h / kLatheSlant + (targetY - tip.y) / kLatheSlant;
    return 2;
}

}  // namespace

short SendMachineToolToPoint(SimWindowContext& context, CameraView& view, int mode, int x, int y) {
    SceneHit hit;
    if (!scene_picker().pick(context, view, x, y, hit)) return 0;
    return SendMachineToolToScenePoint(context, mode, hit.clump, hit.point);
}

short SendMachineToolToScenePoint(SimWindowContext& context, int mode, RwClump hit, const RwV3d& point) {
    const RwClump machine = SlotObject(context, 1);
    RobotEntry* entry = machine ? FindRobotEntry(context, machine) : nullptr;
    const std::string type = TypeOf(machine);
    if (!entry || !hit || !within_stock(hit)) return 0;
    // The stock hangs in the machine, or stands apart as the machine's linked stock.
    const koObjectData* record = ObjectRecord(machine);
    const bool linked = record && record->linkedClump && static_cast<RwClump>(record->linkedClump) == stock_root(hit);
    if (!linked && TypeOf(RwGetClumpRoot(hit)) != type) return 0;
    const bool lathe = is_lathe(type);
    if ((!lathe && !is_mill(type)) || entry->kinematicsIndex < 0) return 0;
    float offsets[3] = {};
    const int axes = lathe ? lathe_offsets(record, mode, hit, point, offsets)
                           : mill_offsets(context, machine, type, mode, hit, point, offsets);
    if (axes == 0) return 0;
    const KinematicsEntry& row = KinematicsTable()[static_cast<std::size_t>(entry->kinematicsIndex)];
    float values[9] = {};
    for (int j = 0; j < axes; ++j) {
        const RwClump link = entry->links[static_cast<std::size_t>(j)];
        const int code = row.AxisCode[j];
        if (!link || code < 1 || code > 3) continue;
        const float o = offsets[j];
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, code == 1 ? o : 0, code == 2 ? o : 0, code == 3 ? o : 0, rwREPLACE);
        RwTransformClumpJoint(link, m, rwPOSTCONCAT);
        RwGetClumpJointMatrix(link, m);
        values[j] = RwGetMatrixElement(m, 3, code - 1) * 1000000.0f;
    }
    if (lathe) values[0] = -values[0];
    SendLineMessage(&context, " ");
    SendSetJoint(context, values);
    return 1;
}

}  // namespace ko3d
