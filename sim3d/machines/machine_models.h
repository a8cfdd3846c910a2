#pragma once
// The process-wide values the CNC machine models leave for the cell: whether
// a machine was built robot-driven, and the vise or chuck of the stand-alone
// machine built last, which the machine motion reads.

#include <cstdint>
#include <string_view>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

struct MachineFlags {
    std::int32_t RobotDrivenMachine = 0;  // only ever goes from 0 to 1
    std::int32_t ViseKind = 0;            // -1 none, 0 and 1 no jaw motion, 2 two jaws, 3 one jaw
    std::int32_t ViseAccessory = 0;       // the vise's or chuck's actuator: an output channel index
};
MachineFlags& machine_flags();
void ResetMachineFlags();

// Whether the context's scene file names the robot controller in Axes1/Robot.
bool SceneNamesRobotController(SimWindowContext& context);

// Decides the configuration of a machine of a type being built in the
// context (its scene file and the window mode): true for robot-driven.
// Sets RobotDrivenMachine when the scene names the robot controller, and
// ViseKind and ViseAccessory for a stand-alone machine.
bool ChooseMachineConfiguration(SimWindowContext& context, std::string_view type, int mode);

}  // namespace ko3d
