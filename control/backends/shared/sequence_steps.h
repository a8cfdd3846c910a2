#pragma once
// Running a sequence generator's steps one command at a time.

#include <cstdint>

#include "control/kernel/core/command_records.h"
#include "control/kernel/exec/lookahead.h"

// Runs a sequence's steps from `step` up to `end`: `act` gives a step's
// command (or null when the step has nothing to do; it may move `step`).
// The first command is added to the engine and the call ends; past `end`
// the sequence ends (step -1).
template <typename Act>
int32_t hw_emit_next_step(ExecEngine* engine, int32_t& step, int32_t end, Act act) {
    while (step >= 0 && step <= end) {
        int32_t at = step;
        CommandBlock* block = act(at);
        step = at + 1;
        if (block) {
            exec_add_command(engine, block);
            return 1;
        }
    }
    step = -1;
    return 1;
}
