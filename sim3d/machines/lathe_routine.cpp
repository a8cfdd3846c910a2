// The motion routine of the lathe models: covers, two carriages, the chuck
// and the turning of the stock's slices by the tool's swept outline.
#include <algorithm>
#include <cmath>
#include <vector>

#include "sim3d/engine/command_words.h"
#include "sim3d/machines/digital_channels.h"
#include "sim3d/machines/machine_impacts.h"
#include "sim3d/machines/machine_models.h"
#include "sim3d/machines/machine_routines.h"
#include "sim3d/machines/mill_cutting.h"
#include "sim3d/objects/kinematics_table.h"

namespace ko3d {
namespace {

// A point of the tool's outline: along the spindle axis and away from it.
struct OutlinePoint {
    float axial, radial;
};

// The outline of the previous command stays one command, so a fast move
// still sweeps the ground between two positions.
std::vector<OutlinePoint>& previous_outline() {
    // One list for the whole program, shared by every lathe and window. It starts empty, so the
    // first command sweeps only its own outline.
    static std::vector<OutlinePoint> points;
    return points;
}

float component(const RwV3d& p, int axisCode) { return axisCode == 1 ? p.x : axisCode == 2 ? p.y : p.z; }

float radial_distance(const RwV3d& p, const RwV3d& centre, int axisCode) {
    const float dx = axisCode == 1 ? 0 : p.x - centre.x;
    const float dy = axisCode == 2 ? 0 : p.y - centre.y;
    const float dz = axisCode == 3 ? 0 : p.z - centre.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::vector<OutlinePoint> tool_outline(RwClump tool, const RwV3d& centre, int axisCode) {
    std::vector<OutlinePoint> points;
    const int count = RwGetClumpNumVertices(tool);
    // At most half the vertices are taken, and no more than 100, spread evenly over the clump; a
    // single vertex gives an empty outline. Vertex numbers start at 1: with 300 vertices the
    // indices are 1, 4, 7 and so on to 298.
    const int samples = std::min(count / 2, 100);
    if (samples <= 0) return points;
    const Frame toWorld = Frame::of_clump(tool);
    for (int i = 0; i < samples; ++i) {
        RwV3d own;
        RwGetClumpVertex(tool, 1 + i * count / samples, &own);
        const RwV3d p = toWorld.apply(own);
        points.push_back({component(p, axisCode), radial_distance(p, centre, axisCode)});
    }
    return points;
}

// The tool's distance from the axis at an axial position, between the
// nearest outline points on either side; negative when outside the outline.
float outline_distance(const std::vector<OutlinePoint>& outline, float c) {
    const OutlinePoint* below = nullptr;
    const OutlinePoint* above = nullptr;
    for (const OutlinePoint& p : outline) {
        // Among points at the same axial position the one nearest the axis wins, here and in the
        // search above c.
        if (p.axial <= c && (!below || p.axial > below->axial || (p.axial == below->axial && p.radial < below->radial)))
            below = &p;
        if (p.axial >= c && (!above || p.axial < above->axial || (p.axial == above->axial && p.radial < above->radial)))
            above = &p;
    }
    if (!below || !above) return -1;
    // Both picks lie exactly at c here, and the division below would be by zero.
    if (above->axial == below->axial) return std::min(above->radial, below->radial);
    // Linear between the two neighbours: points at 0 and 0.01 with distances 0.02 and 0.04 give f
    // = 0.5 and a distance of 0.03 at c = 0.005.
    const float f = (c - below->axial) / (above->axial - below->axial);
    return below->radial + f * (above->radial - below->radial);
}

struct SliceBox {
    float centre, radius;
};

SliceBox slice_box(RwClump slice, const RwV3d& axisCentre, int axisCode) {
    RwV3d lo, hi;
    RwGetClumpBBox(slice, &lo, &hi);
    const Frame f = Frame::of_clump(slice);
    float minAxial = 1e30f, maxAxial = -1e30f, radius = 0;
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of the counter pick the corner: 5 is hi.x, lo.y, hi.z. All eight are needed
        // because the frame may turn the box, and lo and hi need not stay the axial extremes.
        const RwV3d p = f.apply({corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z});
        minAxial = std::min(minAxial, component(p, axisCode));
        maxAxial = std::max(maxAxial, component(p, axisCode));
    }
    // The slice's radius: its extent across the axis, halved.
    const RwV3d a = f.apply(lo), b = f.apply(hi);
    const float across = axisCode == 1 ? std::fabs(b.y - a.y) : std::fabs(b.x - a.x);
    radius = across / 2;
    (void)axisCentre;
    return {(minAxial + maxAxial) / 2, radius};
}

// Turns the slices the tool reaches; true when the standing chuck met the tool.
bool turn_slices(RwClump stockPart, bool hasWorkpiece, bool chuckTurns, const std::vector<OutlinePoint>& outline,
                 const RwV3d& axisCentre, int axisCode) {
    bool impact = false;
    std::vector<RwClump> slices;
    if (hasWorkpiece) {
        // Slices must be tagged from 401 without a gap, as the first missing tag ends the search.
        for (int tag = 401; const RwClump s = RwFindTaggedClump(stockPart, tag); ++tag) slices.push_back(s);
    } else if (RwGetClumpState(stockPart) == rwON) {
        slices.push_back(stockPart);
    }
    for (RwClump slice : slices) {
        const SliceBox box = slice_box(slice, axisCentre, axisCode);
        const float d = outline_distance(outline, box.centre);
        if (d < 0 || d >= box.radius) continue;
        // The machine's own stock is never cut, and no slice is cut while the chuck stands; only
        // the standing chuck makes the contact an impact.
        if (!chuckTurns || !hasWorkpiece) {
            impact = impact || !chuckTurns;
            continue;
        }
        // The matrix replaces the joint, so the scale counts from the unscaled slice: 0.03 gives
        // 0.6, and 0.05 gives full size. Below 0.0005 the slice collapses across the axis but
        // keeps its length.
        const float s = d < 0.0005f ? 0 : 20 * d;
        const RwMatrix m = RwScratchMatrix();
        RwScaleMatrix(m, axisCode == 1 ? 1 : s, axisCode == 2 ? 1 : s, axisCode == 3 ? 1 : s, rwREPLACE);
        RwTransformClumpJoint(slice, m, rwREPLACE);
    }
    return impact;
}

}  // namespace

// Moves the joints first, then lets the tool cut, and last decides whether the values are accepted
// or an impact goes out instead. The order matters because outline and slices are read from the
// clumps' frames after the move. Returns 0 only when the clump has no object data.
int MoveCncLathe(SimWindowContext& context, RobotEntry& machine, int slot, CncValues& values, int routine) {
    auto* record = static_cast<koObjectData*>(RwGetClumpData(machine.clump));
    if (!record) return 0;
    const CncRoutine& r = CncRoutineTable()[static_cast<std::size_t>(routine)];
    MotionLatches& latches = motion_latches(routine);
    const KinematicsEntry& row = KinematicsTable()[static_cast<std::size_t>(machine.kinematicsIndex)];
    if (r.name == std::string_view("3000VDK")) {
        const RwClump c66 = RwFindTaggedClump(machine.clump, 66), c67 = RwFindTaggedClump(machine.clump, 67);
        if (c66 && c67) {
            // What one bellows loses the other gains: a value of 100000 gives x = 10 and passes
            // 31.25 and 320, together 351.25 as for any x.
            const float x = static_cast<float>(values[0]) / 10000.0f;
            SetBellows(c66, 41.25f - x, 3, -1);
            SetBellows(c67, 310 + x, 3, 1);
        }
    }
    for (int i = 0; i < 2; ++i)
        MoveAlongAxis(machine.links[static_cast<std::size_t>(i)], row.AxisCode[i],
                      static_cast<float>(values[static_cast<std::size_t>(i)]) / 10000000.0f);
    if (!machine.links[2]) machine.links[2] = RwFindTaggedClump(machine.clump, 100);
    const RwClump chuck = machine.links[2];
    const bool chuckTurns = OutputState(context, 1, 0) == kChannelOn && values[2] != 0;
    if (chuckTurns) TurnAboutAxis(chuck, row.AxisCode[2], r.spindleStep, rwPOSTCONCAT);

    bool impact = false;
    // The field digitalInput is read as the tool's clump here, and linkedClump as the workpiece.
    const RwClump tool = static_cast<RwClump>(record->digitalInput);
    const RwClump workpiece = static_cast<RwClump>(record->linkedClump);
    const RwClump turret = RwFindTaggedClump(machine.clump, 100);
    // The tool needs an odd tag: 111 leaves 1 and then 1, while 112 leaves 2 and then 0. Outside
    // kInitSendAll a workpiece must be linked as well.
    const bool turning = (context.initState == kInitSendAll || workpiece) && turret &&
                         RwGetClumpNumChildren(turret) == 8 && tool && RwGetClumpNumVertices(tool) > 0 &&
                         RwGetClumpTag(tool) % 110 % 2 == 1;
    if (turning) {
        const int axisCode = row.AxisCode[2];
        RwV3d centre;
        RwGetClumpOrigin(chuck ? chuck : machine.clump, &centre);
        std::vector<OutlinePoint> outline = tool_outline(tool, centre, axisCode);
        // The old outline is joined in before the new one replaces it. Only the new one is kept,
        // so the sweep holds at most 200 points.
        std::vector<OutlinePoint> swept = previous_outline();
        swept.insert(swept.end(), outline.begin(), outline.end());
        previous_outline() = std::move(outline);
        const RwClump stockPart = RwFindTaggedClump(workpiece ? workpiece : machine.clump, 400);
        if (stockPart) impact = turn_slices(stockPart, workpiece != 0, chuckTurns, swept, centre, axisCode);
    }

    if (context.initState != kInitSendAll) return 1;
    // The axes above used the incoming sign; the comparison below and AcceptValues get the
    // reversed one.
    values[0] = -values[0];
    const auto& accepted = cell_state(context).jointStore[static_cast<std::size_t>(slot)];
    if (impact && !latches.impactReported) {
        // A command that raises the second value and leaves the first as accepted goes through
        // despite the contact: with 500 accepted, 5010 gives 501 and passes.
        if (values[1] / 10 > accepted[1] && values[0] / 10 == accepted[0]) {
            AcceptValues(context, slot, values, latches);
            return 1;
        }
        RenderAllViews(context);
        SendImpact(context, slot, kImpactSetJoint);
        latches.impactReported = true;
        return 1;
    }
    const MachineFlags& flags = machine_flags();
    // A chuck turning while the vise output is on is reported once while the latch stays set, and
    // the values of that command are not accepted.
    if (chuckTurns && flags.ViseKind == 1 && OutputState(context, slot, flags.ViseAccessory) == kChannelOn &&
        !latches.viseReported) {
        RenderAllViews(context);
        SendImpact(context, slot, kImpactViseOpen);
        latches.viseReported = true;
        return 1;
    }
    AcceptValues(context, slot, values, latches);
    return 1;
}

}  // namespace ko3d
