#pragma once
// What several changer kinds ask of the control context alike.

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/ctl_functions.h"

// The simulated machine has no changer hardware: its drawbar and air are
// the context's own outputs and always ready.
inline bool atc_simulated(const ControlContext* ctx) { return !ctx || ctx->kind == KIND_SIMULATION; }

// An English text, translated, in a message box of the kernel's host.
inline void atc_show(const char* english) { kernel_services().messageBox(kernel_services().translate(english), false); }
