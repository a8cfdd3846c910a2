// The tool change of the table-mount changers, one numbered step per
// generator call: the spindle carries the old tool into its holder (from
// above, or sideways in X for a side-entry holder), releases it, goes to the
// new tool's holder, grips it and leaves; the cover over the holders opens
// and closes around the change where one is fitted; the reference-tool
// steps (180 on) let the operator insert or remove a tool by hand.
#include <algorithm>
#include <cmath>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/tool_change_gate.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/stop_codes.h"
#include "platform/log/safe_format.h"
#include "control/tooling/atc_emitter.h"
#include "control/tooling/atc_io.h"
#include "control/tooling/atc_sequence.h"
#include "control/tooling/atc_table.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace {

using atc_io::kCoolant;
using atc_io::kTableCover;

// Compared with the X distance alone and strictly: holders 3.0 apart are still near, 3.1 apart are
// not.
constexpr double kNearInX = 3.0;            // holders closer than this need no retract between them
// The log message of the cover wait spells out 5000 itself, so both must change together.
constexpr uint32_t kCoverWaitLimit = 5000;  // ms
// Translated first and filled afterwards, so a translation has to keep the %s.
constexpr const char* kWaitCoverText = "Waiting for ATC Cover Door to %s";

// Shorthands that queue blocks for the current step; the hardware acts when the blocks run, not
// when these are called. The step value packs code and argument: drawbar(1) gives 10 x 65536 + 1 =
// 655361.
class TableEmitter : public AtcEmitter {
public:
    using AtcEmitter::AtcEmitter;
    void drawbar(int open) { callback(atc_step_station, atc_step_value(STEP_DRAWBAR, open)); }
    void air() { callback(atc_step_wait_air); }
    void collet(int mustBeEmpty) { callback(atc_step_check, atc_step_value(STEP_CHECK_COLLET, mustBeEmpty)); }
    void cover(int open) {
        add(block_new_output(open != 0, kTableCover));
        callback(atc_table_step_wait_cover, open ? 1u : 0u);
    }
};

// Valid only after step 5: noChange is decided in step 0 and coverFitted in step 5, and until then
// coverFitted is 0.
bool uses_cover(const ToolChangeJob* job) { return job->coverFitted && !job->noChange; }

// Runs step `at` and answers the next step (-1 the end).
int32_t run_table_step(ExecEngine* e, CAtcTable* t, ToolChangeJob* job, int32_t at) {
    // Either station can be ATC_STATION_NONE (empty spindle, or tool 0 asked for), and both
    // holders are looked up before the step is known, so Holder and IsSide have to accept that
    // value.
    const int r = job->startStation, s = job->targetStation;
    const TableHolder& hr = t->Holder(r);
    const TableHolder& hs = t->Holder(s);
    const bool sideR = t->IsSide(r), sideS = t->IsSide(s);
    TableEmitter out(e, job);
    // Each case returns the number of the step to run on the next call. A number without a case
    // ends the sequence through default, past step 175, which turns the overrides back on.
    switch (at) {
    // The first retract starts where the axes stand (see the four-station
    // sequence): the return point's Z already carries the new length.
    case 0:
        job->position = job->startPoint;
        out.add(block_new_int(CMD_OVERRIDES, 0));
        // Tool 5 to tool 5 is no change. Tool 0 to tool 0 is none either, except in the reference
        // variant, where the operator still has a tool to handle; a stray tool must go in any
        // case.
        job->noChange =
            job->newTool == job->oldTool && !job->strayTool && (job->newTool != 0 || !job->referenceVariant);
        return 1;
    case 1:
        out.rapidZ(0);
        out.takeGate();
        return 2;
    case 2:
        if (job->spindleState != 0) out.add(block_new_spindle(0));
        return 3;
    case 3:
        if (job->coolant) out.add(block_new_output(false, kCoolant));
        return 5;
    case 5:
        if (e->ctx->kind == KIND_NEXTMOVE && !job->noChange) job->coverFitted = t->CoverFitted() ? 1 : 0;
        return 20;
    // 21 returns the old tool first, 100 starts with nothing to return, 160 goes straight to
    // restoring coolant and spindle, and 180 begins the steps done by hand.
    case 20: return atc_route_after_stop(job, {.unload = 21, .empty = 100, .same = 160, .wizard = 180});
    // With x = 100 and dx = -40 the spindle waits at 60 and step 31 feeds it to 100. For a holder
    // entered from above dx is 0 and this is the holder itself.
    case 21: out.rapidXY(hr.x + hr.dx, hr.y); return 22;
    case 22:
        if (uses_cover(job)) {
            out.add(block_new_output(true, kTableCover));
            job->coverOpened = 1;
        }
        return 24;
    case 24:
        if (uses_cover(job)) out.callback(atc_table_step_wait_cover, 1);
        return 26;
    // With z = -50 and dz = 20, a sideways entry at height goes down to -50 at once; the others
    // stop at -30 and feed the rest later.
    case 26: out.rapidZ(sideR && t->SideEntryAtHeight() == 1 ? hr.z : hr.z + t->dz); return 28;
    // The spindle has to stand still before step 31 feeds the tool into the holder.
    case 28: out.callback(atc_step_wait_spindle); return 30;
    case 30: out.dwellIf(t->spindleStopDelay); return 31;
    case 31:
        if (sideR)
            out.feedX(hr.x, t->holderFeedrate);
        else
            out.feedZ(hr.z, t->holderFeedrate);
        return 32;
    case 32:
        // A sideways holder not entered at its height was crossed in X at the dz clearance, so the
        // descent into it is still to come.
        if (sideR && t->SideEntryAtHeight() == 0) out.feedZ(hr.z, t->holderFeedrate);
        return 33;
    case 33: out.air(); return 34;
    case 34: out.drawbar(1); return 35;
    // A negative delay cast to unsigned would become a sleep of weeks: -1 gives 4294967295 ms.
    case 35: out.sleep(static_cast<uint32_t>(std::max(t->delayDrawbar, 0))); return 36;
    case 36: out.toolLeft(); return 37;
    // The tool stays behind, so even a sideways holder is left straight up.
    case 37: out.rapidZ(hr.z + t->dz); return 38;
    case 38:
        if (job->referenceVariant && job->newTool == 0) return 180;
        if (job->mode == JOB_UNLOAD_ONLY) return 39;
        // Between near holders the spindle stays at the dz clearance reached in step 37.
        if (std::fabs(hr.x - hs.x) > kNearInX) out.rapidZ(0);
        return 115;
    case 39: out.rapidZ(0); return 40;
    case 40: out.air(); return 41;
    case 41: out.drawbar(0); return 42;
    case 42: out.sleep(static_cast<uint32_t>(std::max(t->delayDrawbar, 0))); return 43;
    // After an unload without a new tool the clamped collet must be empty. Z is already up from
    // step 39, so the route joins at 151 and skips the retract of 150.
    case 43: out.collet(1); return 151;
    case 100: out.callback(atc_step_wait_spindle); return 101;
    case 101: out.dwellIf(t->spindleStopDelay); return 105;
    case 105:
        out.drawbar(1);
        out.air();
        return 115;
    case 115:
        // The planner sets placePrompt when the run's station table had another tool in the target
        // station.
        if (!job->placePrompt) return 120;
        out.placePrompt(false);
        out.rapidZ(0);
        return 116;
    case 116: out.setStationTool(); return 120;
    // The empty spindle comes from above for every holder, so dx is left out here; a sideways
    // holder is left through dx in step 131, with the tool.
    case 120: out.rapidXY(hs.x, hs.y); return 121;
    case 121:
        // Reached with the cover still shut when no old tool was returned; after step 22
        // coverOpened prevents a second opening.
        if (uses_cover(job) && !job->coverOpened) {
            out.cover(1);
            job->coverOpened = 1;
        }
        return 123;
    case 123: out.rapidZ(hs.z + t->dz); return 124;
    // With z = -50, dz = 20 and zInsertDelta = 0.5, the rapid ends at -30 and the feed at -49.5.
    case 124: out.feedZ(hs.z + t->zInsertDelta, t->holderFeedrate); return 125;
    case 125: out.air(); return 126;
    case 126: out.drawbar(0); return 127;
    case 127: out.sleep(static_cast<uint32_t>(std::max(t->delayDrawbar, 0))); return 128;
    case 128: out.collet(0); return 129;
    case 129: out.toolTaken(); return 130;
    case 130:
        if (t->SideEntryAtHeight() == 0 && sideS) out.rapidZ(0);
        return 131;
    // A holder entered from above has nothing to leave sideways.
    case 131:
        if (sideS) out.feedX(hs.x + hs.dx, t->holderFeedrate);
        return 150;
    case 150: out.rapidZ(0); return 151;
    case 151:
        if (uses_cover(job)) out.add(block_new_output(false, kTableCover));
        return 152;
    case 152:
        if (uses_cover(job)) out.callback(atc_table_step_wait_cover, 0);
        return 155;
    case 155: out.rapidXY(job->endPoint.v[AtcEmitter::kX], job->endPoint.v[AtcEmitter::kY]); return 160;
    case 160:
        if (job->coolant) out.add(block_new_output(true, kCoolant));
        return 166;
    case 166:
        if (job->spindleState != 0) out.add(block_new_spindle(job->spindleState));
        return 175;
    case 175:
        out.add(block_new_int(CMD_OVERRIDES, 1));
        if (job->gateSet) out.callback(ctl_tool_change_gate, 1);
        return -1;
    case 180:
        if (job->removalVariant) return 185;
        // After an unload through step 38 the drawbar is still open from step 34, so this branch
        // only has to move.
        if (job->oldTool != 0) {
            out.rapidZ(0);
            return 181;
        }
        out.drawbar(1);
        out.air();
        return 182;
    case 181: out.rapidXY(job->returnPoint[AtcEmitter::kX], job->returnPoint[AtcEmitter::kY]); return 182;
    case 182: out.callback(atc_step_reference_tool, 1); return 175;
    case 185: out.callback(atc_step_reference_tool, 0); return 188;
    case 188:
        if (job->strayTool) return 115;
        out.drawbar(0);
        out.air();
        return 175;
    default: return -1;
    }
}

// The handler is called anew for each message, so the start tick lives in the node between
// HM_START and the polls.
uint32_t& cover_wait_start(void* second) { return node_arg(second)->handlerWork[0]; }

}  // namespace

int32_t atc_table_sequence(ExecEngine* e, CommandBlock* sequence) {
    return atc_generate<CAtcTable>(e, sequence, run_table_step);
}

// A cover that does not reach its state within the limit ends the run
// rather than leaving it waiting for ever.
int32_t atc_table_step_wait_cover(void* first, void* second, int32_t message) {
    // A negative answer means that the message is this step's own to handle.
    if (const int32_t answer = atc_step_common_answer(second, message); answer >= 0) return answer;
    ControlContext* ctx = context_arg(first);
    auto* table = ctx ? dynamic_cast<CAtcTable*>(ctx->toolChanger) : nullptr;
    const int open = static_cast<int>(atc_step_value_of(second));
    switch (message) {
    case HM_START:
        // Without a table changer, or with the cover already there, the node completes at once and
        // no status is shown.
        if (!table || table->IsCoverInState(open)) return atc_step_done(second);
        handler_show_status(
            ctx, platform::format_message(kernel_services().translate(kWaitCoverText), {open ? "Open" : "Close"}));
        cover_wait_start(second) = platform::tick_count();
        return 1;
    case HM_POLL:
        if (!table || table->IsCoverInState(open)) return 1;
        // At 4999 ms the wait goes on; at 5000 it fails.
        if (platform::tick_count() - cover_wait_start(second) < kCoverWaitLimit) return 0;
        platform::log_printf<const char*>(platform::LOG_ERROR, "ATC cover door did not %s within 5000 ms",
                                          open ? "open" : "close");
        // The answer 1 ends the wait just as success does; only the stop code tells the two apart.
        // ctx is not null here, since a table was found through it.
        ctx->stopCode = STOP_BACKEND_FAULT;
        return 1;
    case HM_STOP: handler_show_status(ctx, ""); return atc_step_done(second);
    default: return 1;
    }
}
