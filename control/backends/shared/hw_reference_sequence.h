#pragma once
// The reference return (setting or checking the reference point) of the
// card back-ends: one step machine that walks a back-end's plan, axis by
// axis in the homing order. A plan lists its steps in the order their
// commands reach the queue; what only one back-end does (its home item, its
// deviation read, a turret or limit-override command) comes in through Run
// steps, so that a back-end keeps only its plan and its handlers.

#include <cstdint>
#include <span>

#include "control/backends/shared/hw_reference_state.h"
#include "control/kernel/core/command_records.h"

enum class HwRefStep : uint8_t {
    Run,               // the step's own function: a back-end's command, or null
    Intermediate,      // a rapid to the block's intermediate point, when it has one
    OverridesOff,      // switches the overrides off when they are on (OverridesOn switches them back)
    GateClose,         // closes the tool-change gate unless it is closed already
    NextAxis,          // the next axis of the order and its message; none left: on at AxesDone
    ToZero,            // with Q: a rapid of the axis to machine zero first
    ClearCheckErrors,  // checking: the failure mask starts empty (once per return)
    Barrier,
    Sync,            // the interpreter's position from the machine's
    Loop,            // back to NextAxis
    AxesDone,        // where the steps go on once the order has no further axis
    SettingMessage,  // setting: the last axis's message once more
    CheckDelay,      // checking: the reference-point delay
    CheckReport,     // checking: "Checking" with the deviations
    EndingDone,      // where a negative order entry goes where the plan says so
    ClearMessage,
    SetPosition,  // setting where homing sets the reference point: the positions kept
    Finish,       // the plan's finish callback (argument -1 setting, 0 checking)
    OverridesOn,
    GateOpen,  // opens the gate this return closed
};

// A Run step's command (null: nothing to queue at this step).
using HwRefCommand = CommandBlock* (*)(ExecEngine* engine, HwReferenceState& state);

struct HwRefPlanStep {
    HwRefStep kind;
    HwRefCommand run = nullptr;
};

struct HwReferencePlan {
    std::span<const HwRefPlanStep> steps;
    int32_t messageKind;            // display kind of the return's messages
    bool reportInAxisMessages;      // checking: every axis message carries the deviations so far
    bool negativeEntrySkipsEnding;  // a negative order entry goes to EndingDone, else to AxesDone
    int firstAxis;                  // the axis the messages name before the first one (-1: '?')
    CommandHandler finish;          // the Finish step's callback
};

// The sequence that replaces a CMD_REFERENCE_RETURN block; `generator`
// calls hw_reference_step with the same plan. Null when out of memory.
CommandBlock* hw_reference_transform(ExecEngine* engine, CommandBlock* block, const HwReferencePlan& plan,
                                     SequenceGenerator generator);
// The generator's work: runs the plan's steps up to the first that queues
// a command; with no engine it frees the state.
int32_t hw_reference_step(ExecEngine* engine, CommandBlock* sequence, const HwReferencePlan& plan);
// The current axis's deviation of `position` from its reference position,
// added to the report (in the program's units) and to the failure mask.
void hw_reference_add_deviation(ControlContext* ctx, const ExecEngine* engine, HwReferenceState& state,
                                double position);
