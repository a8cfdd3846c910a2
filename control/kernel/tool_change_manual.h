#pragma once
// The record of one manual tool change (M6 on a machine without a tool
// changer), made by the interpreter's action and handed to the generator in
// force for CMD_TOOL_CHANGE: the kernel's own, or a back-end's that drives
// its hardware through the same steps.

#include <cstdint>
#include <string>

#include "control/kernel/core/bitset512.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/queue_node.h"

struct ExecEngine;

enum ManualChangeFlags : uint32_t {
    CHANGE_OPERATOR = 0x2,    // Q1234 or Q4321: the operator inserts or removes the reference tool
    CHANGE_REMOVE = 0x4,      // Q4321
    CHANGE_TOOL_GIVEN = 0x8,  // a T word names the tool
};

struct ManualChange {
    CommandHandler handler = nullptr;  // the handler in force for tool changes: the generator
    int32_t spindleDirection = 0;
    uint8_t mask = 0;
    bool feedGiven = false;
    Point4 start{};     // machine coordinates, Z corrected by the change of tool length
    Point4 position{};  // where the sequence has brought the machine
    AxisPoint end{};
    Point4 lengthBefore{}, lengthAfter{};
    uint32_t flags = 0;
    int32_t tool = 0;
    BitSet512 outputs;
};

// The change a sequence block of the manual tool change carries.
inline ManualChange* manual_change_of(CommandBlock* sequence) {
    return sequence ? static_cast<ManualChange*>(sequence->sequence.state) : nullptr;
}
// The machine Z the tool is lifted to: the programmed Z, machine zero once
// homed, else the start raised by the M6 retract distance.
double manual_change_retract_z(const ExecEngine* engine, const ManualChange& change);
// What the operator is asked to do.
std::string manual_change_prompt(const ManualChange& change);
