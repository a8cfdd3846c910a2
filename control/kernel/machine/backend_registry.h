#pragma once
// The controller back-ends by ControllerType. Each back-end registers
// itself when its part of the program starts (the simulation through
// sim_register_backend, which every program and test running the kernel
// calls), so that this stage knows none of them. ctl_init fails for a type that
// has no back-end.

#include <cstdint>

#include "control/kernel/core/control_context.h"

// Reads the spindle's state for the running-time meter: 0 when the spindle
// is off; otherwise oriented and speed (negative for reverse).
using SpindleStateReader = int (*)(ControlContext* ctx, int* oriented, double* speed);

// Fills what the back-end's device reads beyond the context (ctl_controller_readings).
struct ControllerReadings;
using ControllerReadingsReader = void (*)(ControlContext* ctx, ControllerReadings* out);

struct BackendEntry {
    // Installs the operations table and kind and opens the device; 0 on failure.
    int (*init)(ControlContext*) = nullptr;
    // Reads the back-end's settings and installs its handlers; may throw.
    void (*setupHandlers)(ControlContext*) = nullptr;
    SpindleStateReader spindleState = nullptr;
    ControllerReadingsReader readings = nullptr;
};

// Types 0 (the simulation), 3, 4 and 5 (networked, NextMove, stepper).
void ctl_register_backend(int controllerType, const BackendEntry& entry);
// The back-end of the type, or null (types 1, 2 and unknown types; types
// whose back-end is not registered).
const BackendEntry* ctl_find_backend(int controllerType);

// The back-end's spindle-state reader in force (set by ctl_init), or null.
SpindleStateReader ctl_spindle_state_reader();
void ctl_set_spindle_state_reader(SpindleStateReader reader);
