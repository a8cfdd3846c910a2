#pragma once
// The turret step of the turret tool changes: a callback block whose value
// is code x 65536 + argument, carried out by the back-end's turret command
// (the NextMove back-end installs it; elsewhere the step does nothing).

#include "control/kernel/core/command_records.h"

enum XtStepCode : uint32_t {
    XT_STEP_TO_STATION = 0,     // board command 25 (station + 1)
    XT_STEP_GO_TO_STATION = 1,  // 26 (station + 1)
    XT_STEP_WAIT = 2,           // wait for the board's "ready" (input 193)
    XT_STEP_TAKE_TOOL = 3,      // 27
    XT_STEP_PUSH_TOOL = 4,      // 28
    XT_STEP_CHANGER_IN = 5,     // 14
    XT_STEP_FORK_DOWN = 6,      // 29
    XT_STEP_DRAWBAR = 7,        // 19 unclamp (argument 1) / 18 clamp
    XT_STEP_PULL_TOOL = 8,      // 40
    XT_STEP_SET_HOME = 9,       // 22
};

// The handler turret steps are made with.
CommandHandler atc_xt_turret_handler();
void atc_xt_set_turret_handler(CommandHandler handler);
// The handler where no back-end installed one: every message finishes.
int32_t atc_xt_turret_step_idle(void* first, void* second, int32_t message);
