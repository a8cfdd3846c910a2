#pragma once
// The tool-change engine: the kernel's M6 action takes the line, the planner
// here records what the change has to do in a ToolChangeJob and makes the
// one sequence block whose generator (the changer kind's) emits the change
// step by step; hardware steps are callback blocks whose handlers are the
// step callbacks below.

#include <cstdint>
#include <functional>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/atc_m6.h"

// The change as the changer kinds' sequences carry it out: what the line
// gave (the kernel's part) and the plan on the station tables.
struct ToolChangeJob : AtcChangeLine {
    Point4 position{};  // where the sequence has moved to so far
    int32_t startStation = 0, targetStation = 0;
    int32_t mode = 0;  // 0 normal, 1 nothing of the changer's in the spindle, 2 unload only
    int32_t gateSet = 0, placePrompt = 0, strayTool = 0;
    // The table-mount kinds' cover: fitted, no change to make, opened.
    uint8_t coverFitted = 0, noChange = 0, coverOpened = 0;
    // The turret kinds': the spindle locked by the sequence and at its
    // start, the sub-sequence call stack (return steps) and the request to
    // orient to the fourth holder angle.
    int32_t lockedBySequence = 0, lockedAtStart = 0;
    int32_t callDepth = 0, callStack[4] = {};
    int32_t index3Request = 0;
};

// The turret sequences' sub-sequences: a call pushes `counter` (the step
// after the calling one) and sets it to `target`; refused (0, nothing
// changed) when four calls are stacked. A return pops into `counter`
// (0 when nothing is stacked).
int atc_seq_call(ToolChangeJob* job, int32_t& counter, int32_t target);
int atc_seq_return(ToolChangeJob* job, int32_t& counter);

enum ToolChangeMode : int32_t { JOB_NORMAL = 0, JOB_EMPTY_SPINDLE = 1, JOB_UNLOAD_ONLY = 2 };

// The planner of the kernel's M6 action: it plans each change on the
// run-start copy of the station table, and its sequence block runs the
// changer kind's generator over a ToolChangeJob.
const AtcChangePlanner& atc_change_planner();
// The four-station kinds' generator.
int32_t atc4_sequence(ExecEngine* engine, CommandBlock* sequence);

// Step callbacks. The value is code x 65536 + argument (or + station x 256 + tool).
int32_t atc_step_wait_spindle(void* first, void* second, int32_t message);
int32_t atc_step_wait_air(void* first, void* second, int32_t message);
int32_t atc_step_station(void* first, void* second, int32_t message);
int32_t atc_step_check(void* first, void* second, int32_t message);
int32_t atc_step_set_station(void* first, void* second, int32_t message);
int32_t atc_step_sleep(void* first, void* second, int32_t message);
int32_t atc_step_reference_tool(void* first, void* second, int32_t message);

constexpr uint32_t atc_step_value(uint32_t code, uint32_t argument) { return code * 65536u + argument; }
enum AtcStepCode : uint32_t {
    STEP_DRAWBAR = 10,
    STEP_CHECK_IN_POSITION = 0,
    STEP_CHECK_COLLET = 4,
    STEP_SET_STATION_TOOL = 6
};

// What every step callback shares: the value its block carries; the node
// completing at once (its handler is gone); the answer to the messages all
// steps treat alike (-1 for the ones the step acts on itself).
uint32_t atc_step_value_of(void* second);
int32_t atc_step_done(void* second);
int32_t atc_step_common_answer(void* second, int32_t message);

// Switches a power drawbar and its air blast through `setOutput` in the
// order that keeps the taper clear: open 100 then 111, clamp 111 then 100,
// the air-blast delay between the two.
void atc_switch_drawbar(int open, int airBlastDelayMs, const std::function<void(int output, bool on)>& setOutput);

// A callback block carrying the value.
CommandBlock* atc_callback(CommandHandler handler, uint32_t value);
