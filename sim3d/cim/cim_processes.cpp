/*
 * Sends a robot to take a station's tool to an object and later bring it back. CimStartProcess
 * finds the three objects and hands GLUE and CALP stations to glue_process, which queues the timed
 * moves with one tool action among them and notes robot and object on the station. RunCimTakeTool
 * and RunCimReturnTool do the hand-over itself, moving the tool clump between station and hand.
 * EndCimProcess uses the noted pair to end a process when only the station is known.
 */
#include "sim3d/cim/cim_processes.h"

#include <cstring>
#include <string>

#include "platform/log/safe_format.h"
#include "platform/time/clock.h"
#include "sim3d/cim/cim_lookup.h"
#include "sim3d/cim/cim_transfers.h"
#include "sim3d/line/cim_planners.h"
#include "sim3d/line/cim_robots.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

// kinematicsRow must be a real row: a negative one would turn into a huge index through the cast.
int kind_of(const CimRobotEntry& e) { return KinematicsTable()[static_cast<std::size_t>(e.kinematicsRow)].Kind; }

// t is the tick the current phase starts from and T the robot's time per move; glue_process
// advances t by fractions of T.
struct Glue {
    SimWindowContext& context;
    CimRobotEntry& robot;
    std::uint32_t t;
    std::uint32_t T;
    void to(const RwV3d& p, std::uint32_t at) {
        PlanCimRobotMove(context, robot.robot, WorldOrigin(robot.robot), robot.kinematicsRow, CimTarget{p, 90, at});
    }
};

std::string name_of_station(const koObjectData& r) { return RecordName(r); }

// The result is 0 whether the process was queued or refused, so callers can't tell the two apart
// by it.
int glue_process(SimWindowContext& context, RwClump station, RwClump robotClump, RwClump object, bool start) {
    const koObjectData* robotRecord = ObjectRecord(robotClump);
    koObjectData* stationRecord = ObjectRecord(station);
    const int row = robotRecord ? FindKinematicsIndex(RecordType(*robotRecord)) : -1;
    const int kind = row >= 0 ? KinematicsTable()[static_cast<std::size_t>(row)].Kind : 0;
    if (kind != 9 && kind != 10 && kind != 14) return 0;
    CimRobotEntry* entry = FindCimRobotEntry(context, robotClump);
    if (!entry) return SendLineMessage(&context, "Fatal Error: Cannot find robot on task list."), 0;
    if (!stationRecord->linkedClump) return 0;  // no tool on the station
    const float offset = KinematicsTable()[static_cast<std::size_t>(row)].ToolHeightOffset + 0.01f;
    // Where the tool sits in the hand's frame: kind 14 has the offset along y, kinds 9 and 10
    // along x.
    const float j[3] = {kind == 14 ? 0 : -offset, kind == 14 ? -offset : 0, 0};
    // a is the working point at the station and w the one over the object. a2 and w2 lie 0.1
    // higher, so the robot comes and goes from above.
    const RwV3d a = Raised(WorldVertex(station, stationRecord->approachVertex), 0.01f), a2 = Raised(a, 0.1f);
    const RwV3d w = Raised(WorldOrigin(object), 0.11f), w2 = Raised(w, 0.1f);
    Glue g{context, *entry, platform::tick_count(), static_cast<std::uint32_t>(entry->timePerMove)};
    const std::string name = name_of_station(*stationRecord);
    if (start) {
        // gripperOpen doubles as the sign that no process runs: START needs it set and clears it,
        // END needs it clear and sets it.
        if (!entry->gripperOpen)
            return SendLineMessage(&context, platform::format_message(
                                                 "Cannot start process. The glue process of %s is already started.", {name})),
                   0;
        entry->gripperOpen = 0;
        ObjectRecord(robotClump)->linkedClump = station;
        // EndCimProcess reads this pair and does nothing unless both are set, so END has to clear
        // them again.
        stationRecord->productionLine[0] = static_cast<std::int32_t>(robotClump);
        stationRecord->productionLine[1] = static_cast<std::int32_t>(object);
        // The start is spread over fifths of the move time. With T = 1000 the robot is sent to a2
        // at 0, a at 200, a2 at 400, w2 at 600 and w at 800.
        g.to(a2, g.t);
        g.to(a, g.t + g.T / 5);
        AddCimGripperAction(context, *entry, kCimTakeTool, 90, j, station, entry->links[4], 0);
        g.t += 2 * (g.T / 5);
        g.to(a2, g.t);
        g.to(w2, g.t + g.T / 5);
        g.t += 2 * (g.T / 5);
        g.to(w, g.t);
        return 0;
    }
    if (entry->gripperOpen)
        return SendLineMessage(&context, platform::format_message(
                                             "Cannot end process. The glue process of %s is already ended.", {name})),
               0;
    entry->gripperOpen = 1;
    ObjectRecord(robotClump)->linkedClump = 0;
    stationRecord->productionLine[0] = stationRecord->productionLine[1] = 0;
    // The way back goes in quarters: with T = 1000, w2 at 0, a2 at 250, a at 500 and, after the
    // tool is returned, a2 at 750.
    g.to(w2, g.t);
    g.to(a2, g.t + g.T / 4);
    g.t += 2 * (g.T / 4);
    g.to(a, g.t);
    const float none[3] = {};
    AddCimGripperAction(context, *entry, kCimReturnTool, 0, none, station, entry->links[4], 0);
    g.t += g.T / 4;
    g.to(a2, g.t);
    return 0;
}

// The comparison is bounded by the field's size, so a type that fills the field without a
// terminator is still read within it.
bool station_is(const koObjectData& r, const char* type) { return std::strncmp(r.type, type, sizeof r.type) == 0; }

// The new joint is the part's world matrix times the inverse of the parent's, so hanging it there
// leaves it in place on screen. The part's world matrix has to be read before the joint is
// replaced.
void hang_keeping_world(RwClump part, RwClump parent) {
    const RwMatrix world = RwCreateMatrix(), parentWorld = RwCreateMatrix(), inverse = RwCreateMatrix();
    RwGetClumpLTM(part, world);
    RwGetClumpLTM(parent, parentWorld);
    RwInvertMatrix(parentWorld, inverse);
    RwTransformClumpJoint(part, world, rwREPLACE);
    RwTransformClumpJoint(part, inverse, rwPOSTCONCAT);
    RwAddChildToClump(parent, part);
    RwDestroyMatrix(world);
    RwDestroyMatrix(parentWorld);
    RwDestroyMatrix(inverse);
}

}  // namespace

void EndCimProcess(SimWindowContext& context, RwClump station) {
    const koObjectData* r = ObjectRecord(station);
    if (!r || !r->productionLine[0] || !r->productionLine[1]) return;
    glue_process(context, station, static_cast<RwClump>(r->productionLine[0]), static_cast<RwClump>(r->productionLine[1]),
                 false);
}

// Only a missing object gives a message; a station of another type is ignored silently.
int CimStartProcess(SimWindowContext& context, int g, int r, int o, bool start) {
    const RwClump station = FindLineObject(context, g), robot = FindLineObject(context, r), object = FindLineObject(context, o);
    if (!station || !robot || !object) return SendLineMessage(&context, "Cannot start machine!"), 0;
    const koObjectData* record = ObjectRecord(station);
    if (!station_is(*record, "GLUE") && !station_is(*record, "CALP")) return 0;
    return glue_process(context, station, robot, object, start);
}

// Answers 1 once the tool hangs on the hand and 0 when the node is passed over.
int RunCimTakeTool(SimWindowContext& context, CimRobotEntry& entry, CimMoveNode& node) {
    const int kind = kind_of(entry);
    const koObjectData* station = ObjectRecord(node.object);
    if ((kind != 9 && kind != 10 && kind != 14) || !station || !station->linkedClump || !node.newParent) return 0;
    const RwClump tool = station->linkedClump;
    const RwMatrix m = RwScratchMatrix();
    if (station_is(*station, "GLUE") || station_is(*station, "CALP")) {
        const bool glue = station_is(*station, "GLUE");
        // RunCimReturnTool passes the same amounts with the sign changed (3, 2.5 and 2), so the
        // fingers end where they began. Change both sides together.
        CimGripperOpening(context, entry, glue ? 3.0f : 2.5f);
        RwIdentityMatrix(m);
        // The turns come before the translation, so the offset is measured along the hand's axes
        // and not along the turned tool's.
        if (kind == 9 || kind == 10) RwRotateMatrix(m, 0, 0, 1, -node.angle, rwPOSTCONCAT);
        if (!glue) RwRotateMatrix(m, 0, 1, 0, -90, rwPOSTCONCAT);
        RwTranslateMatrix(m, node.position[0] - (glue ? 0 : 0.0315f), node.position[1],
                          node.position[2] - (glue ? 0 : 0.005f), rwPOSTCONCAT);
        RwTransformClumpJoint(tool, m, rwREPLACE);
        RwAddChildToClump(node.newParent, tool);
    } else {
        CimGripperOpening(context, entry, 2);
        hang_keeping_world(tool, node.newParent);
    }
    return 1;
}

int RunCimReturnTool(SimWindowContext& context, CimRobotEntry& entry, CimMoveNode& node) {
    const int kind = kind_of(entry);
    const koObjectData* station = ObjectRecord(node.object);
    if ((kind != 9 && kind != 10 && kind != 14) || !station || !station->linkedClump) return 0;
    const RwClump tool = station->linkedClump;
    // The tool must still hang on this robot's links[4]; a return without a take before it changes
    // nothing.
    if (RwGetClumpParent(tool) != entry.links[4]) return 0;
    const bool glue = station_is(*station, "GLUE"), calp = station_is(*station, "CALP");
    if (glue || calp) {
        CimGripperOpening(context, entry, glue ? -3.0f : -2.5f);
        const RwMatrix m = RwScratchMatrix();
        if (glue) RwTranslateMatrix(m, 0.087f, 0.16f, 0, rwREPLACE);
        else RwTranslateMatrix(m, -0.005f, 0.125f, 0.099f, rwREPLACE);
        // The joint is replaced whole, which drops the turn the tool had in the hand and puts it
        // at its fixed rest in the station's frame.
        RwTransformClumpJoint(tool, m, rwREPLACE);
        RwAddChildToClump(node.object, tool);
    } else {
        CimGripperOpening(context, entry, -2);
        hang_keeping_world(tool, node.object);
    }
    return 1;
}

}  // namespace ko3d
