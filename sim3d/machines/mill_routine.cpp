// The motion routine of the mill models, told for PELLION and varied by the
// routine table: bellows, axes, rotary table, spindle, cutting and the
// tool's collision probes with the latch sequence of the impact replies.
#include <cmath>
#include <vector>

#include "sim3d/engine/command_words.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/digital_channels.h"
#include "sim3d/machines/machine_impacts.h"
#include "sim3d/machines/machine_models.h"
#include "sim3d/machines/machine_routines.h"
#include "sim3d/machines/mill_cutting.h"
#include "sim3d/objects/kinematics_table.h"

namespace ko3d {
namespace {

struct WorldBox {
    RwV3d min, max;
};

// Transforms all eight corners, since under a turned frame any of them may be the extreme one. The
// bits of corner choose the sides: 5 (binary 101) takes hi.x, lo.y and hi.z.
WorldBox world_box(const Frame& toWorld, const RwV3d& lo, const RwV3d& hi) {
    WorldBox box{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (int corner = 0; corner < 8; ++corner) {
        const RwV3d p = toWorld.apply({corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z});
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    return box;
}

WorldBox clump_world_box(RwClump clump) {
    RwV3d lo, hi;
    RwGetClumpBBox(clump, &lo, &hi);
    return world_box(Frame::of_clump(clump), lo, hi);
}

RwClump cached_part(RwClump& slot, RwClump machine, int tag) {
    if (!slot) slot = RwFindTaggedClump(machine, tag);
    return slot;
}

void move_bellows(const CncRoutine& r, RwClump machine, const CncValues& values) {
    RwClump parts[4];
    for (int i = 0; i < 4; ++i) {
        parts[i] = RwFindTaggedClump(machine, 61 + i);
        // All four parts are needed: with one missing, none moves.
        if (!parts[i]) return;
    }
    const float y = static_cast<float>(values[1]) / 10000.0f, z = static_cast<float>(values[2]) / 10000.0f;
    // Each pair shares a fixed total, so one part grows as the other shrinks. For 1000VDR, y =
    // -71.82 mm gives l61 = 100 and leaves 135 of 235 for part 62.
    const float l61 = -(y - r.y0), l63 = -(z - r.z0);
    SetBellows(parts[0], l61, 3, -1);
    SetBellows(parts[1], r.yTotal - l61, 3, 1);
    SetBellows(parts[2], l63, 2, -1);
    SetBellows(parts[3], r.zTotal - l63, 2, 1);
}

std::vector<RwClump> head_parts(const CncRoutine& r, const RobotEntry& machine, RwClump spindle) {
    std::vector<RwClump> parts;
    if (r.hidden == HiddenHead::carriage3 || r.hidden == HiddenHead::carriage3AndSpindle)
        parts.push_back(machine.links[2]);
    if (r.hidden == HiddenHead::spindle || r.hidden == HiddenHead::carriage3AndSpindle) parts.push_back(spindle);
    return parts;
}

struct ToolView {
    RwClump tool = 0;
    float tip = 0, height = 0;  // t and T
    float radius = 0;           // R
    RwV3d axis;                 // the spindle's origin
};

ToolView tool_view(const CncRoutine& r, const koObjectData& record, RwClump spindle) {
    ToolView v;
    v.tool = static_cast<RwClump>(record.digitalInput);
    if (v.tool && RwGetClumpNumVertices(v.tool) == 0 && RwGetClumpNumChildren(v.tool) == 0) v.tool = 0;
    const RwClump measured = v.tool ? v.tool : spindle;
    if (measured) {
        const WorldBox box = clump_world_box(measured);
        v.tip = box.min.y;
        v.height = box.max.y - box.min.y;
    }
    if (v.tool) {
        RwV3d lo, hi;
        RwGetClumpBBox(v.tool, &lo, &hi);
        // The box is in the tool's own frame, so half its x width is multiplied by the record's
        // scale: 0.02 wide at scale 1 gives 0.01.
        v.radius = (hi.x - lo.x) / 2 * record.scale[0];
    } else {
        v.radius = r.defaultRadius;
        v.height = 0;
    }
    if (spindle) {
        RwGetClumpOrigin(spindle, &v.axis);
    } else if (v.tool) {
        RwGetClumpOrigin(v.tool, &v.axis);
    }
    return v;
}

// The library's pick would test every polygon of a fine stock; the stock's
// own footprint grid answers for the stock, the pick (with the stock hidden)
// for everything else, and the nearer of the two is what the ray meets.
struct StockProbe {
    StockMesh* mesh = nullptr;
    Frame toWorld{}, toOwn{};
    RwClump clump = 0;
    // Set by probe_tool once it has found the stock visible, just before hiding it; probe_down
    // relies on that.
    bool shown = false;
};

ProbeHit probe_down(SimWindowContext& context, const StockProbe& stock, const RwV3d& point, float limit) {
    if (!stock.shown) return ProbeDown(context, point, limit);
    // The pick's near clip lets its ray begin just below the point.
    const StockRayHit own =
        StockDownwardHit(*stock.mesh, stock.toWorld.m, stock.toOwn.m, point.x, point.z, point.y - 0.001f, limit);
    // The grid has no answer here, so the stock is shown for this one pick and hidden again for
    // the next ray.
    if (!own.known) {
        RwSetClumpState(stock.clump, rwON);
        const ProbeHit hit = ProbeDown(context, point, limit);
        RwSetClumpState(stock.clump, rwOFF);
        return hit;
    }
    const ProbeHit other = ProbeDown(context, point, limit);
    if (own.hit && (!other.hit || own.height >= other.height)) return {true, own.height, RwGetClumpTag(stock.clump)};
    return other;
}

// Four rays down the tool's side; true on the first hit.
bool probe_tool(SimWindowContext& context, const ToolView& tool, StockProbe stock, std::int32_t& stockTouched) {
    if (stock.mesh) {
        stock.shown = RwGetClumpState(stock.clump) == rwON;
        if (stock.shown) RwSetClumpState(stock.clump, rwOFF);
    }
    bool hit = false;
    // One micrometre above the tip, so a surface the tip just rests on is not a hit.
    const float limit = tool.tip + 0.000001f;
    for (float degrees : {-90.0f, 0.0f, 90.0f, 180.0f}) {
        const float a = degrees * kDegToRad;
        const RwV3d point{tool.axis.x + tool.radius * std::cos(a), tool.tip + tool.height + 0.1f,
                          tool.axis.z + tool.radius * std::sin(a)};
        if (ToolHitCounts(probe_down(context, stock, point, limit), true, &stockTouched)) {
            hit = true;
            // Leaves the loop rather than the function, so that the stock is made visible again
            // below.
            break;
        }
    }
    if (stock.shown) RwSetClumpState(stock.clump, rwON);
    return hit;
}

}  // namespace

// Runs one command: move the axes, measure, cut, probe, then report or accept. Measuring must
// follow the moves, as it reads the tool's world position. Returns 0 only when the machine's clump
// has no record, and 1 otherwise, a reported impact included. The slot, the routine and the
// kinematics index must be valid, as they index arrays directly.
int MoveCncMill(SimWindowContext& context, RobotEntry& machine, int slot, CncValues& values, int routine) {
    auto* record = static_cast<koObjectData*>(RwGetClumpData(machine.clump));
    if (!record) return 0;
    const CncRoutine& r = CncRoutineTable()[static_cast<std::size_t>(routine)];
    MotionLatches& latches = motion_latches(routine);
    const KinematicsEntry& row = KinematicsTable()[static_cast<std::size_t>(machine.kinematicsIndex)];
    if (r.bellows) move_bellows(r, machine.clump, values);
    // Changes the caller's values, so the stored x and the later comparison with it both use the
    // negated sign.
    if (r.negateX) values[0] = -values[0];
    // From 1/10,000 mm to metres: 1,000,000 becomes 0.1.
    for (int i = 0; i < 3; ++i)
        MoveAlongAxis(machine.links[static_cast<std::size_t>(i)], row.AxisCode[i],
                      static_cast<float>(values[static_cast<std::size_t>(i)]) / 10000000.0f);
    if (r.rotary && cached_part(machine.links[3], machine.clump, 5))
        TurnAboutAxis(machine.links[3], row.AxisCode[3], static_cast<float>(values[3]) / 100.0f, rwREPLACE);
    // Kind 53 has its spindle in links[4], which leaves links[3] free for the rotary table.
    RwClump& spindleSlot = row.Kind == 53 ? machine.links[4] : machine.links[3];
    const RwClump spindle = cached_part(spindleSlot, machine.clump, 100);

    // Extents of the stock and the tool.
    const RwClump stock = static_cast<RwClump>(record->linkedClump);
    StockMesh* mesh = stock && RwGetClumpNumVertices(stock) ? &stock_mesh(stock) : nullptr;
    const ToolView tool = tool_view(r, *record, spindle);
    float bottom = 0, stockTop = 0, ownTop = 0;
    Frame stockFrame{};
    if (mesh) {
        RwV3d lo = mesh->vertices.front(), hi = lo;
        for (const RwV3d& v : mesh->vertices) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        stockFrame = Frame::of_clump(stock);
        const WorldBox box = world_box(stockFrame, lo, hi);
        bottom = box.min.y;
        stockTop = box.max.y;
        ownTop = hi.y;
    }

    // Spindle and cutting.
    const bool spindleOn = OutputState(context, slot, 0) == kChannelOn && values[4] != 0;
    // Added to the present joint, so the spindle advances one step per command: 24 commands of -15
    // degrees make a full turn.
    if (spindleOn) TurnAboutAxis(spindle, row.AxisCode[r.spindleAxisCode], r.spindleStep, rwPOSTCONCAT);
    CutResult cut;
    if (spindleOn && mesh && tool.tool) {
        const ToolShape shape{record->productionLine[0], tool.radius, record->scale[1], record->scale[2]};
        cut = CutStock(*mesh, record->approachVertex, stockFrame, tool.axis.x, tool.axis.z, tool.tip, bottom, shape);
        // The counter advances only on passes that cut, because && stops first, and the faces are
        // marked on every second one.
        if (cut.cut && latches.cuttingPasses++ % 2 == 1) MarkMovedFaces(*mesh, ownTop);
    }

    // Motion and cutting happen in every INIT state; probing, replies and the stored values belong
    // to this one.
    if (context.initState != kInitSendAll) return 1;
    bool hit = false;
    std::int32_t stockTouched = 0;
    // A cut that is not through, in stock whose top is no higher than the tool's, needs no probe.
    // With tip 0.10 and height 0.08, a stock top of 0.15 is covered and 0.20 is probed.
    const bool coveredCut = cut.cut && !cut.through && stockTop <= tool.tip + tool.height;
    if (tool.tool && !coveredCut) {
        std::vector<RwClump> hidden = head_parts(r, machine, spindle);
        // After a cut through the bottom, the stock and part 401 must not stop the rays. Hiding
        // the stock here also keeps stockProbe empty below, since its visibility is tested
        // afterwards.
        if (cut.through) {
            hidden.push_back(RwFindTaggedClump(machine.clump, 401));
            hidden.push_back(stock);
        }
        for (RwClump part : hidden) {
            if (part) RwSetClumpState(part, rwOFF);
        }
        StockProbe stockProbe;
        if (mesh && RwGetClumpState(stock) == rwON) {
            stockProbe = {mesh, stockFrame, stockFrame.inverse(), stock, false};
        }
        hit = probe_tool(context, tool, stockProbe, stockTouched);
        for (RwClump part : hidden) {
            if (part) RwSetClumpState(part, rwON);
        }
    }
    const auto& accepted = cell_state(context).jointStore[static_cast<std::size_t>(slot)];
    if (hit && !latches.impactReported) {
        // Stored values are a tenth of the command's. Any change in x or y counts as moving in,
        // but in z only a descent: with x and y unchanged and -5000 stored, -50100 gives -5010 and
        // reports, while -49900 gives -4990 and is accepted, so the tool can back out.
        const bool movedInto =
            values[0] / 10 != accepted[0] || values[1] / 10 != accepted[1] || values[2] / 10 < accepted[2];
        if (movedInto) {
            RenderAllViews(context);
            SendImpact(context, slot, kImpactSetJoint);
            // The values are not accepted, so the store keeps the last position before the impact.
            // The latch lets the next command past this block and stays set until AcceptValues
            // clears it.
            latches.impactReported = true;
            return 1;
        }
        AcceptValues(context, slot, values, latches, /*rotaryP3=*/true);
        return 1;
    }
    const MachineFlags& flags = machine_flags();
    const bool workpieceCut = cut.cut || stockTouched;
    // Kinds 2 and 3 are the vises with moving jaws. If the workpiece was worked with the spindle
    // output on but the jaw output not on, the host is told once, until values are accepted again.
    if (workpieceCut && (flags.ViseKind == 2 || flags.ViseKind == 3) &&
        OutputState(context, slot, flags.ViseAccessory) != kChannelOn && OutputState(context, slot, 0) == kChannelOn &&
        !latches.viseReported) {
        RenderAllViews(context);
        SendImpact(context, slot, kImpactViseOpen);
        latches.viseReported = true;
        return 1;
    }
    AcceptValues(context, slot, values, latches, /*rotaryP3=*/true);
    return 1;
}

}  // namespace ko3d
