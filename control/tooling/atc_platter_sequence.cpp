// The tool change of the platter changer, one numbered step per generator
// call: the platter swings out under the spindle and turns the old tool's
// holder under it, the spindle leaves the tool there, the platter turns the
// new tool's holder under it and the spindle takes it; the reference-tool
// steps (180 on) let the operator insert or remove a tool by hand.
#include <algorithm>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/core/node_list.h"
#include "control/kernel/core/stop_codes.h"
#include "control/tooling/atc_emitter.h"
#include "control/tooling/atc_platter.h"
#include "control/tooling/atc_sequence.h"
#include "control/tooling/pravo_call.h"
#include "platform/log/logger.h"

namespace {

constexpr uint32_t kSettleAfterTurn = 500;  // ms between the two turns to one holder
constexpr int32_t kHomePlatter = -1;

class PlatterEmitter : public AtcEmitter {
public:
    PlatterEmitter(ExecEngine* e, ToolChangeJob* job, const CAtcPlatterPV* platter)
        : AtcEmitter(e, job), turn_(platter->PlatterTurnHandler()) {}
    void step(uint32_t code, uint32_t argument) { callback(atc_platter_step, atc_step_value(code, argument)); }
    void drawbar(int open) { step(PLATTER_DRAWBAR, open ? 1 : 0); }
    void turn(int32_t holder) { callback(turn_, static_cast<uint32_t>(holder)); }
    // The second turn corrects what the first left once the platter settled.
    void rotate(int32_t holder) {
        turn(holder);
        sleep(kSettleAfterTurn);
        turn(holder);
    }

private:
    CommandHandler turn_;
};

// Runs step `at` and answers the next step (-1 the end).
int32_t run_platter_step(ExecEngine* e, CAtcPlatterPV* p, ToolChangeJob* job, int32_t at) {
    const int r = job->startStation, s = job->targetStation;
    PlatterEmitter out(e, job, p);
    switch (at) {
    // The first retract starts where the axes stand (see the four-station
    // sequence): the return point's Z already carries the new length.
    case 0:
        job->position = job->startPoint;
        out.add(block_new_exact_stop(1));
        return 1;
    case 1: out.step(PLATTER_AXIS, 1); return 2;
    case 2:
        out.rapidZ(0);
        out.takeGate();
        return 4;
    case 4:
        out.coolantAndSpindleOff();
        return atc_route_after_stop(job, {.unload = 5, .empty = 100, .same = 152, .wizard = 180});
    case 5: out.turn(kHomePlatter); return 7;
    case 7: out.turn(r); return 8;
    case 8:
        if (e->ctx->kind != KIND_SIMULATION) {
            job->position = job->returnPoint;
            out.rapidZ(0);
        }
        return 10;
    case 10: out.callback(atc_step_wait_spindle); return 12;
    case 12: out.sleepIf(p->spindleStopDelay); return 14;
    case 14: out.step(PLATTER_EXTEND, 1); return 15;
    case 15: out.sleepIf(p->platterExtendDelay); return 20;
    case 20: out.rotate(r); return 26;
    case 26: out.feedZ(p->z - p->dz, p->holderFeedrate); return 28;
    case 28: out.drawbar(1); return 30;
    case 30: out.sleep(static_cast<uint32_t>(std::max(p->airBlastDelay, 0))); return 32;
    case 32: out.toolLeft(); return 34;
    case 34: out.rapidZ(p->z); return 36;
    case 36:
        if (job->referenceVariant && job->newTool == 0) return 180;
        return job->mode == JOB_UNLOAD_ONLY ? 40 : 115;
    case 40: out.drawbar(0); return 140;
    case 100: out.turn(kHomePlatter); return 101;
    case 101: out.turn(s); return 102;
    case 102: out.callback(atc_step_wait_spindle); return 104;
    case 104: out.step(PLATTER_EXTEND, 1); return 106;
    case 106: out.sleepIf(std::max(p->spindleStopDelay, p->platterExtendDelay)); return 108;
    case 108: out.drawbar(1); return 120;
    case 115:
        if (job->placePrompt) {
            out.placePrompt(false);
            out.rapidZ(0);
        }
        return 116;
    case 116:
        if (job->placePrompt) out.setStationTool();
        return 120;
    case 120: out.rotate(s); return 122;
    case 122: out.feedZ(p->z - p->dz, p->holderFeedrate); return 125;
    case 125: out.drawbar(0); return 128;
    case 128: out.sleep(static_cast<uint32_t>(std::max(p->airBlastDelay, 0))); return 132;
    case 132: out.rapidZ(p->z); return 135;
    case 135: out.toolTaken(); return 140;
    case 140: out.step(PLATTER_EXTEND, 0); return 144;
    case 144: out.sleepIf(p->platterExtendDelay); return 148;
    case 148: out.rapidZ(0); return 158;
    case 152: return 158;
    case 158: out.spindleAndCoolantBack(); return 175;
    case 175: out.step(PLATTER_AXIS, 0); return 176;
    case 176: out.finish(); return -1;
    case 180:
        if (job->removalVariant) return 185;
        if (job->oldTool != 0)
            out.rapidZ(0);
        else
            out.drawbar(1);
        return 182;
    case 182: out.callback(atc_step_reference_tool, 1); return 175;
    case 185: out.callback(atc_step_reference_tool, 0); return 188;
    case 188:
        if (job->strayTool) return 115;
        out.drawbar(0);
        return 175;
    default: return -1;
    }
}

void apply_platter_step(CAtcPlatterPV* p, uint32_t code, uint32_t argument) {
    switch (code) {
    case PLATTER_DRAWBAR: p->SetDrawbar(static_cast<int>(argument)); break;
    case PLATTER_EXTEND: p->SetPlatterExtended(argument != 0); break;
    case PLATTER_AXIS: p->SetATCEnabled(argument != 0); break;
    default: break;
    }
}

}  // namespace

int32_t atc_platter_sequence(ExecEngine* e, CommandBlock* sequence) {
    return atc_generate<CAtcPlatterPV>(e, sequence, run_platter_step);
}

int32_t atc_platter_step(void* first, void* second, int32_t message) {
    if (const int32_t answer = atc_step_common_answer(second, message); answer >= 0) return answer;
    if (message != HM_START) return 1;
    ControlContext* ctx = context_arg(first);
    auto* platter = ctx ? dynamic_cast<CAtcPlatterPV*>(ctx->toolChanger) : nullptr;
    if (!platter) return atc_step_done(second);
    const uint32_t value = atc_step_value_of(second);
    try {
        apply_platter_step(platter, value >> 16, value & 0xffff);
    } catch (const PravoCallFailed& failure) {
        // A failed card call must end the run here, not unwind the run thread.
        platform::log_printf<const char*>(platform::LOG_ERROR, "%s", failure.what());
        ctx->stopCode = STOP_COMM_ERROR;
        return 0;
    }
    return atc_step_done(second);
}

int32_t atc_platter_turn_sim(void*, void* second, int32_t message) {
    if (const int32_t answer = atc_step_common_answer(second, message); answer >= 0) return answer;
    return message == HM_START ? atc_step_done(second) : 1;
}
