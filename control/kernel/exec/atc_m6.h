#pragma once
// The M6 of a machine with an automatic tool changer. The kernel reads the
// line (its T word or the tool a T word left pending, the Q codes of the
// reference tool, the tool-length default) and the interpreter's state at
// the line's start and end. The changers' layer installs a planner that
// plans the change on its station tables and makes the sequence block its
// changer kind carries out, so that it never reaches into the parser.

#include <cstdint>
#include <string>

#include "control/kernel/core/command_records.h"

struct ControlContext;
struct InterpreterContext;
struct BlockList;
class CATC;

// What the line and the interpreter give a change; the planner's record of
// the change derives from it and adds its own.
struct AtcChangeLine {
    int32_t oldTool = 0, newTool = 0;
    // Q1234 (reference) or Q4321 (reference and removal): the operator
    // changes the reference tool by hand.
    int32_t referenceVariant = 0, removalVariant = 0;
    double lengthAtStart = 0, lengthAtEnd = 0;  // the Z tool length before and after the line
    int32_t spindleState = 0;                   // 0 off, 1 and 2 the two directions
    int32_t coolant = 0;
    // The machine position the line started at: where the spindle really is
    // when the change begins. The return point's Z is corrected by the new
    // tool's length and is not a place the axes stand at.
    Point4 startPoint{};
    Point4 returnPoint{};
    AxisPoint endPoint{};
};

struct AtcChangePlanner {
    // The line's change afresh: `previous` reset, or a new one when it is
    // null; null when out of memory.
    AtcChangeLine* (*renew)(AtcChangeLine* previous);
    void (*discard)(AtcChangeLine* line);
    // Plans the change once the words are taken: 0 to go on,
    // IERR_HOOK_FINISHED when the line changes nothing (the change is then
    // dropped), or an error.
    int32_t (*plan)(ControlContext* ctx, CATC* changer, AtcChangeLine* line);
    // The sequence block that carries the change out and owns it from then
    // on; null when out of memory.
    CommandBlock* (*sequence)(CATC* changer, AtcChangeLine* line);
    // The warning given when the spindle starts the change close to the changer.
    std::string (*nearChangerWarning)();
};

// Installs the planner, and with it the M6 action for automatic changers
// (the kernel services' atcToolChangeAction) that the back-ends add.
void atc_set_change_planner(const AtcChangePlanner* planner);

// The M6 action (group 1, code 9) of a machine with an automatic changer.
// Verification runs, estimates and changers of a manual kind change tools
// as a machine without a changer does.
int32_t atc_m6_action(int32_t phase, InterpreterContext* interp, BlockList* output);
