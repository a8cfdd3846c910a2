// The tool change of the networked platter, one numbered step per generator
// call: the spindle rises above the platter, the platter turns the old
// tool's holder in front and swings out under the spindle, the spindle
// leaves the tool there, the platter turns the new tool's holder under it
// and the spindle takes it; the reference-tool steps (180 on) let the
// operator insert or remove a tool by hand.
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "platform/log/safe_format.h"
#include "control/tooling/atc_emitter.h"
#include "control/tooling/atc_platter_sc.h"
#include "control/tooling/atc_sequence.h"

namespace {

// Survives the cast to uint32_t in rotate() and the cast back in atc_platter_sc_rotate, where a
// value below zero waits for the turn without starting one.
constexpr int32_t kWaitForTurn = -1;

// Adds the platter's own moves to the shared emitter. The height and feedrate are read from the
// platter when a step is emitted, while the callbacks carry their request as a packed value that
// atc_platter_sc_wait unpacks when the block runs.
class PlatterScEmitter : public AtcEmitter {
public:
    PlatterScEmitter(ExecEngine* e, ToolChangeJob* job, const CAtcPlatterSC* platter)
        : AtcEmitter(e, job), p_(platter) {}
    // Z alone to the height where the platter passes under the spindle.
    void up() { rapidZ(p_->z + p_->dz); }
    void down() { feedZ(p_->z, p_->holderFeedrate); }
    void drawbar(int open) { callback(atc_platter_sc_wait, atc_step_value(PLATTER_SC_DRAWBAR, open ? 1 : 0)); }
    void platterOut(int out) { callback(atc_platter_sc_wait, atc_step_value(PLATTER_SC_PLATTER, out ? 1 : 0)); }
    // Passes the holder as the whole 32-bit value rather than packing it with a code, so that the
    // negative wait value stays intact.
    void rotate(int32_t holder) { callback(atc_platter_sc_rotate, static_cast<uint32_t>(holder)); }

private:
    const CAtcPlatterSC* p_;
};

// Runs step `at` and answers the next step (-1 the end).
int32_t run_platter_sc_step(ExecEngine* e, CAtcPlatterSC* p, ToolChangeJob* job, int32_t at) {
    const int r = job->startStation, s = job->targetStation;
    PlatterScEmitter out(e, job, p);
    switch (at) {
    // The first rise starts where the axes stand: the return point's Z
    // already carries the new tool's length.
    case 0:
        job->position = job->startPoint;
        out.add(block_new_exact_stop(1));
        return 2;
    case 2: out.takeGate(); return 3;
    case 3: out.up(); return 4;
    case 4:
        out.coolantAndSpindleOff();
        // A stray tool goes to 180. Otherwise tool 3 asked for with tool 3 in the spindle goes to
        // 152, and tool 5 asked for with tool 3 goes to 5, or to 100 when the job's mode says the
        // spindle is empty.
        return atc_route_after_stop(job, {.unload = 5, .empty = 100, .same = 152, .wizard = 180});
    case 5: out.rotate(r); return 6;
    case 6: out.rotate(kWaitForTurn); return 10;
    // The spindle has to stand still, and the optional settling delay has to pass, before step 14
    // swings the platter out under it.
    case 10: out.callback(atc_step_wait_spindle); return 12;
    case 12: out.sleepIf(p->spindleStopDelay); return 14;
    case 14: out.platterOut(1); return 26;
    case 26: out.down(); return 28;
    // The wait for the open sensor comes before the rise in step 34. Rising with the drawbar still
    // closed would pull the tool up out of its holder again.
    case 28: out.drawbar(1); return 32;
    case 32: out.toolLeft(); return 34;
    case 34: out.up(); return 36;
    case 36:
        if (job->referenceVariant && job->newTool == 0) return 180;
        // An unload-only change closes the drawbar here and leaves through the common retreat at
        // 140. When a new tool follows, the drawbar stays open until step 125 closes it on that
        // tool.
        if (job->mode != JOB_UNLOAD_ONLY) return 115;
        out.drawbar(0);
        return 140;
    // With an empty spindle the target holder is turned in front while the platter is still in, so
    // the platter swings out with that holder already selected. Step 108 then opens the drawbar,
    // and the route joins the common loading part at 120.
    case 100: out.rotate(s); return 101;
    case 101: out.rotate(kWaitForTurn); return 102;
    case 102: out.platterOut(1); return 105;
    case 105: out.callback(atc_step_wait_spindle); return 106;
    case 106: out.sleepIf(p->spindleStopDelay); return 108;
    case 108: out.drawbar(1); return 120;
    case 115:
        if (job->placePrompt) {
            out.placePrompt(true);
            out.up();
        }
        return 116;
    case 116:
        if (job->placePrompt) out.setStationTool();
        return 120;
    case 120: out.rotate(s); return 121;
    case 121: out.rotate(kWaitForTurn); return 122;
    // The spindle goes down over the new tool with the drawbar open and closes it at the bottom.
    // Only after the closed sensor answers does 133 record the tool as taken, and the rise in 140
    // lifts it clear before 145 swings the platter in.
    case 122: out.down(); return 125;
    case 125: out.drawbar(0); return 133;
    case 133: out.toolTaken(); return 140;
    case 140: out.up(); return 145;
    case 145: out.platterOut(0); return 158;
    // The tool asked for is already held, so the platter is not moved and the change goes straight
    // to restoring spindle and coolant.
    case 152: return 158;
    case 158: out.spindleAndCoolantBack(); return 176;
    case 176: out.finish(); return -1;
    case 180:
        if (job->removalVariant) return 185;
        if (job->oldTool != 0)
            out.up();
        else
            out.drawbar(1);
        return 182;
    case 182: out.callback(atc_step_reference_tool, 1); return 176;
    case 185: out.callback(atc_step_reference_tool, 0); return 188;
    case 188:
        if (job->strayTool) return 115;
        out.drawbar(0);
        return 176;
    default: return -1;
    }
}

CAtcPlatterSC* platter_of(ControlContext* ctx) {
    // Yields null for a missing context and for a changer of another kind; the callbacks treat
    // both as nothing to wait for.
    return ctx ? dynamic_cast<CAtcPlatterSC*>(ctx->toolChanger) : nullptr;
}

const char* wait_text(uint32_t code, uint32_t argument) {
    if (code == PLATTER_SC_DRAWBAR) return argument ? "Opened" : "Closed";
    return argument ? "Out" : "In";
}

bool wait_over(const CAtcPlatterSC* p, uint32_t code, uint32_t argument) {
    // Tests the sensor of the end asked for, not the loss of the opposite one. A drawbar between
    // its ends therefore keeps the step waiting until input 137 (open) or 136 (closed) comes on.
    if (code == PLATTER_SC_DRAWBAR)
        return p->InputOn(argument ? CAtcPlatterSC::IN_DRAWBAR_OPEN : CAtcPlatterSC::IN_DRAWBAR_CLOSED);
    return p->InputOn(argument ? CAtcPlatterSC::IN_IS_OUT : CAtcPlatterSC::IN_IS_IN);
}

void show_wait(ControlContext* ctx, uint32_t code, uint32_t argument) {
    const char* format = code == PLATTER_SC_DRAWBAR ? "Waiting for drawbar to be %s" : "Waiting for platter to be %s";
    KernelServices& services = kernel_services();
    handler_show_status(
        ctx, platform::format_message(services.translate(format), {services.translate(wait_text(code, argument))}));
}

}  // namespace

int32_t atc_platter_sc_sequence(ExecEngine* e, CommandBlock* sequence) {
    return atc_generate<CAtcPlatterSC>(e, sequence, run_platter_sc_step);
}

int32_t atc_platter_sc_wait(void* first, void* second, int32_t message) {
    if (const int32_t answer = atc_step_common_answer(second, message); answer >= 0) return answer;
    ControlContext* ctx = context_arg(first);
    CAtcPlatterSC* p = platter_of(ctx);
    const uint32_t value = atc_step_value_of(second);
    // The upper 16 bits hold the code and the lower 16 the argument: 131073 is 2 x 65536 + 1, the
    // platter asked to go out.
    const uint32_t code = value >> 16, argument = value & 0xffff;
    switch (message) {
    case HM_START:
        if (!p) return atc_step_done(second);
        // The platter argument has the opposite sense of SetPlatterIn: 1 means out, so it becomes
        // false there, and 0 becomes true.
        if (code == PLATTER_SC_DRAWBAR)
            p->SetDrawbar(static_cast<int>(argument));
        else
            p->SetPlatterIn(argument == 0);
        show_wait(ctx, code, argument);
        return 1;
    // A changer that has gone away ends the wait, since no sensor could end it any more.
    case HM_POLL: return !p || wait_over(p, code, argument) ? 1 : 0;
    case HM_STOP: handler_show_status(ctx, ""); return atc_step_done(second);
    default: return 1;
    }
}

int32_t atc_platter_sc_rotate(void* first, void* second, int32_t message) {
    if (const int32_t answer = atc_step_common_answer(second, message); answer >= 0) return answer;
    ControlContext* ctx = context_arg(first);
    CAtcPlatterSC* p = platter_of(ctx);
    // The signed cast restores the negative wait value: 0xFFFFFFFF becomes -1 again.
    const auto holder = static_cast<int32_t>(atc_step_value_of(second));
    switch (message) {
    case HM_START:
        if (!p) return atc_step_done(second);
        // With 12 holders, 0 to 11 start a turn; -1 or 12 leaves the target as it is and just
        // shows the waiting text. Both kinds then poll the same AtTarget condition.
        if (holder < 0 || holder >= p->stationCount)
            handler_show_status(ctx, kernel_services().translate("Waiting for platter to rotate into position"));
        else
            p->RotateTo(holder);
        return 1;
    case HM_POLL: return !p || p->AtTarget() ? 1 : 0;
    case HM_STOP: handler_show_status(ctx, ""); return atc_step_done(second);
    default: return 1;
    }
}
