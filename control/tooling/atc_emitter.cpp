// The steps every changer kind's sequence emits alike.
#include "control/tooling/atc_emitter.h"

#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/tool_change_gate.h"
#include "platform/log/safe_format.h"
#include "control/tooling/atc_io.h"
#include "control/tooling/atc_texts.h"

namespace {
using atc_io::kCoolant;
}  // namespace

// Checks the gate while the blocks are being generated and sets gateSet just when this change
// queues the closing, so finish() leaves a gate alone that was closed beforehand.
void AtcEmitter::takeGate() {
    if (ctl_tool_change_gate_is_set(e_->ctx)) return;
    callback(ctl_tool_change_gate, 0);
    job_->gateSet = 1;
}

void AtcEmitter::finish() {
    add(block_new_exact_stop(0));
    if (job_->gateSet) callback(ctl_tool_change_gate, 1);
}

// Reads the job's coolant and spindle state without clearing them, because spindleAndCoolantBack()
// restores from the same fields.
void AtcEmitter::coolantAndSpindleOff(bool spindleToo) {
    if (job_->coolant) add(block_new_output(false, kCoolant));
    if (job_->spindleState != 0 && spindleToo) add(block_new_spindle(0));
}

void AtcEmitter::spindleAndCoolantBack() {
    // Reverse order of switching off: the spindle gets its old state back before the coolant
    // flows.
    if (job_->spindleState != 0) add(block_new_spindle(job_->spindleState));
    if (job_->coolant) add(block_new_output(true, kCoolant));
}

void AtcEmitter::placePrompt(bool stop) {
    // Stations count from 0 in the job but from 1 for the operator: targetStation 4 is shown as 5.
    message(platform::format_message(atc_text_raw(IDS_ATC_PLACE_TOOL),
                                     {std::to_string(job_->newTool), std::to_string(job_->targetStation + 1)}),
            stop);
}

void AtcEmitter::setStationTool() {
    const auto s = static_cast<uint32_t>(job_->targetStation);
    // Station and tool share one value, the tool in the low eight bits: station 3 with tool 12
    // gives 3 x 256 + 12 = 780.
    callback(atc_step_check, atc_step_value(STEP_SET_STATION_TOOL, (s << 8) | uint32_t(job_->newTool & 0xff)));
}

void AtcEmitter::toolLeft() {
    callback(atc_step_set_station, ATC_STATION_NONE);
    add(block_new_select_tool(0));
}

void AtcEmitter::toolTaken() {
    callback(atc_step_set_station, static_cast<uint32_t>(job_->targetStation));
    add(block_new_select_tool(job_->newTool));
}
