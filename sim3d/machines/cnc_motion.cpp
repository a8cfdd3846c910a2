/*
 * Carries out an axis command by finding the slot's machine in the robot table and passing the
 * values to the lathe or mill routine whose table name equals the object's type. The latches
 * belong to the routines, not to a window, so machines of one type share them.
 */
#include "sim3d/machines/cnc_motion.h"

#include <cstring>

#include "sim3d/engine/host_replies.h"
#include "sim3d/machines/machine_routines.h"
#include "sim3d/machines/robot_table.h"

namespace ko3d {
namespace {

std::array<MotionLatches, kCncRoutineCount>& latches() {
    static std::array<MotionLatches, kCncRoutineCount> all;
    return all;
}

}  // namespace

// The index is not checked; it must be from 0 to kCncRoutineCount - 1.
MotionLatches& motion_latches(int routine) { return latches()[static_cast<std::size_t>(routine)]; }

void ResetMotionLatches() { latches() = {}; }

int HandleCncSetPos(SimWindowContext& context, int slot, CncValues& values) {
    CellState& cell = cell_state(context);
    // This points into the caller's array, so every way out of the function has to clear it again.
    cell.cncValues = values.data();
    const RwClump clump = slot >= 1 && slot < kControllerSlots ? cell.slotClumps[static_cast<std::size_t>(slot)] : 0;
    RobotEntry* machine = clump ? FindRobotEntry(context, clump) : nullptr;
    if (!machine) {
        // An empty or invalid slot fails silently; the message is for a slot whose object is not
        // in the robot table.
        if (clump) SendLineMessage(&context, "Cannot find CNC");
        cell.cncValues = nullptr;
        return 0;
    }
    MoveCncMachine(context, *machine, slot, values);
    cell.cncValues = nullptr;  // the values live as long as this command
    return 1;
}

int MoveCncMachine(SimWindowContext& context, RobotEntry& machine, int slot, CncValues& values) {
    const auto* record = static_cast<const koObjectData*>(RwGetClumpData(machine.clump));
    if (!record) return 0;
    for (int routine = 0; routine < kCncRoutineCount; ++routine) {
        const CncRoutine& r = CncRoutineTable()[static_cast<std::size_t>(routine)];
        if (std::strcmp(record->type, r.name) != 0) continue;
        return r.lathe ? MoveCncLathe(context, machine, slot, values, routine)
                       : MoveCncMill(context, machine, slot, values, routine);
    }
    return 0;
}

}  // namespace ko3d
