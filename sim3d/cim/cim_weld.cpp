#include "sim3d/cim/cim_weld.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/log/safe_format.h"
#include "platform/time/clock.h"
#include "sim3d/cim/cim_lookup.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/line/cim_planners.h"
#include "sim3d/line/cim_robots.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/objects/scene_picking.h"
#include "sim3d/scene/object_transforms.h"

namespace ko3d {
namespace {

constexpr float kNoChange = 0.0005f;
constexpr float kWeldApproach = 90;   // the torch points straight down at the seam
constexpr int kStartVertex = 2;       // where the torch is put on and taken off
constexpr int kFirstPathVertex = 3;   // the seam: vertices 3 .. path count + 2
constexpr std::int32_t kTorchTag = 11;  // on the station's linked object
constexpr std::int32_t kHoseTag = 5;    // on the station itself

int kind_of_row(int row) { return row >= 0 ? KinematicsTable()[static_cast<std::size_t>(row)].Kind : 0; }

// The station's next seam vertex in the world; past the last one the
// counter starts again at the first.
RwV3d next_path_vertex(RwClump station, koObjectData& record) {
    if (record.approachVertex > record.capacity + 2) record.approachVertex = kFirstPathVertex;
    return WorldVertex(station, record.approachVertex++);
}

struct Welder {
    RwClump robot = 0;
    CimRobotEntry* entry = nullptr;
    int row = -1;
    RwClump torch = 0;
};

// The robot standing on the station and the station's torch; false when
// the station cannot weld (after the message when the robot is no robot of
// the line).
bool find_welder(SimWindowContext& context, RwClump station, Welder& w) {
    w.robot = scene_picker().find_above(context, station);
    const koObjectData* robotRecord = w.robot ? ObjectRecord(w.robot) : nullptr;
    w.row = robotRecord ? FindKinematicsIndex(RecordType(*robotRecord)) : -1;
    const int kind = kind_of_row(w.row);
    if (kind != 9 && kind != 10) return false;
    w.entry = FindCimRobotEntry(context, w.robot);
    if (!w.entry) {
        SendLineMessage(&context, "Fatal Error: Cannot find robot on task list.");
        return false;
    }
    const RwClump linked = ObjectRecord(station)->linkedClump;
    w.torch = linked ? RwFindTaggedClump(linked, kTorchTag) : 0;
    return w.torch && RwFindTaggedClump(station, kHoseTag);
}

// Moves of the welding robot; carried ones relink the station's hoses
// after every step.
struct WeldMoves {
    SimWindowContext& context;
    const Welder& w;
    RwClump station;
    void plain(const RwV3d& p, std::uint32_t at) const {
        PlanCimRobotMove(context, w.robot, WorldOrigin(w.robot), w.row, CimTarget{p, kWeldApproach, at});
    }
    void carrying(const RwV3d& p, std::uint32_t at) const {
        PlanCimRobotMoveCarrying(context, w.robot, station, w.row, CimTarget{p, kWeldApproach, at},
                                 w.entry->timePerMove, line_state(context).renderSteps);
    }
};

void start_weld(SimWindowContext& context, RwClump station, const Welder& w, const RwV3d& s, const RwV3d& e) {
    CimRobotEntry& robot = *w.entry;
    if (!robot.gripperOpen) {
        SendLineMessage(&context, platform::format_message("Cannot start process. The welding process of %s is already started.",
                                                           {RecordName(*ObjectRecord(station))}));
        return;
    }
    robot.gripperOpen = 0;
    robot.continuousProcess = 1;
    ObjectRecord(w.robot)->linkedClump = station;
    const WeldMoves moves{context, w, station};
    std::uint32_t t = platform::tick_count();
    const std::uint32_t fifth = static_cast<std::uint32_t>(robot.timePerMove) / 5;
    moves.plain(Raised(s, 0.1f), t);
    moves.plain(s, t + fifth);
    const float none[3] = {};
    AddCimGripperAction(context, robot, kCimTakeTool, kWeldApproach, none, station, robot.links[4], 0);
    t += 2 * fifth;
    moves.carrying(Raised(s, 0.1f), t);
    moves.carrying(Raised(e, 0.1f), t + fifth);
    moves.carrying(e, t + 2 * fifth);
    AddCimPartAction(context, robot, kCimShowPart, w.torch, 0);
}

void end_weld(SimWindowContext& context, RwClump station, const Welder& w, const RwV3d& s, const RwV3d& e) {
    CimRobotEntry& robot = *w.entry;
    if (robot.gripperOpen) {
        SendLineMessage(&context, platform::format_message("Cannot end process. The welding process of %s is already ended.",
                                                           {RecordName(*ObjectRecord(station))}));
        return;
    }
    robot.gripperOpen = 1;
    robot.continuousProcess = 0;
    ObjectRecord(w.robot)->linkedClump = 0;
    AddCimPartAction(context, robot, kCimHidePart, w.torch, 0);
    const WeldMoves moves{context, w, station};
    std::uint32_t t = platform::tick_count();
    const std::uint32_t quarter = static_cast<std::uint32_t>(robot.timePerMove) / 4;
    moves.carrying(Raised(e, 0.1f), t);
    moves.carrying(Raised(s, 0.1f), t + quarter);
    t += 2 * quarter;
    moves.carrying(s, t);  // the torch is still in the gripper
    const float none[3] = {};
    AddCimGripperAction(context, robot, kCimReturnTool, 0, none, station, robot.links[4], 0);
    moves.plain(Raised(s, 0.1f), t + quarter);
}

// The joint targets for a world point at the weld's approach angle, along
// the slide when the robot has one; out of reach, the base turned toward
// the point and the arm folded.
void solve_target(SimWindowContext& context, CimRobotEntry& e, const RwV3d& p, float joints[5], float& slide) {
    float request[5] = {-(p.x - e.baseOrigin[0]), p.z - e.baseOrigin[2], -(p.y - e.baseOrigin[1]), kWeldApproach, 0};
    slide = 0;
    if (SolveCimIk(e.kinematicsRow, request, joints)) return;
    const koObjectData* record = ObjectRecord(e.robot);
    const bool onSlide = record && std::fabs(record->slideLength) >= kNoChange;
    if (onSlide && FindBestSlidePosition(context, e.robot, p, e, request, joints, slide, 1)) return;
    slide = 0;
    const float fallback[5] = {std::atan2(request[2], request[0]) / kDegToRad, 0, 0, e.approachAngle, 0};
    std::memcpy(joints, fallback, sizeof fallback);
    SendLineMessage(&context, platform::format_message("Out of range for %s.", {record ? RecordName(*record) : ""}));
}

}  // namespace

int CimWeldProcess(SimWindowContext& context, RwClump station, bool start) {
    Welder w;
    if (!find_welder(context, station, w)) return 0;
    koObjectData& record = *ObjectRecord(station);
    const RwV3d e = next_path_vertex(station, record);
    const RwV3d s = WorldVertex(station, kStartVertex);
    if (start) start_weld(context, station, w, s, e);
    else end_weld(context, station, w, s, e);
    return 0;
}

int StepContinuousWeld(SimWindowContext& context, CimRobotEntry& e) {
    const int kind = kind_of_row(e.kinematicsRow);
    koObjectData* robotRecord = ObjectRecord(e.robot);
    const RwClump station = robotRecord ? robotRecord->linkedClump : 0;
    koObjectData* stationRecord = station ? ObjectRecord(station) : nullptr;
    if ((kind != 9 && kind != 10) || !stationRecord) return 0;
    const RwV3d target = next_path_vertex(station, *stationRecord);
    float joints[5] = {}, slide = 0;
    solve_target(context, e, target, joints, slide);
    // The base joint is kept relative to the robot's own heading, the
    // shorter way round.
    float heading = ClumpHeading(e.robot);
    if (heading < 0) heading += 360;
    CimMoveNode step;
    step.values[0] = joints[0] - e.joints[0] - heading;
    if (step.values[0] < 0 && std::fabs(step.values[0]) > 180) step.values[0] += 360;
    for (int j = 1; j < 5; ++j) step.values[j] = joints[j] - e.joints[j];
    step.amount = slide;
    bool moves = std::fabs(slide) >= kNoChange;
    for (float v : step.values) moves = moves || std::fabs(v) >= kNoChange;
    if (!moves) return 0;
    ApplyCimMoveNode(e, step);
    for (int j = 0; j < 5; ++j) e.joints[j] += step.values[j];
    const float a = -ClumpHeading(e.robot) * kDegToRad;
    e.slidePosition += slide;
    e.baseOrigin[0] += std::sin(a) * slide;
    e.baseOrigin[2] += std::cos(a) * slide;
    LinkWeldStation(context, station);
    return 1;
}

}  // namespace ko3d
