#pragma once
// What the reference return of a card back-end keeps from one step to the
// next, and the texts it shows.

#include <string>

#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/home_sequence.h"
#include "control/kernel/core/kernel_services.h"

struct HwReferenceState : HomingStart {
    int cursor = 0;  // the next place in the homing order
    int axis = 0;    // the current axis
    bool homeNegative = false;
    std::string report = kernel_services().translate("\nErrors: ");  // the check's deviations
    bool errorsCleared = false;
    bool overridesDisabled = false;
    bool gateClosed = false;
};

inline std::string hw_translate(const char* text) { return kernel_services().translate(text); }

// The letter the operator knows the axis by; '?' for no axis (negative).
inline char hw_axis_letter(const ControlContext* ctx, int axis) {
    if (axis < 0) return '?';
    return axis < ctx->axisCount && ctx->axes ? ctx->axes[axis].letter : "XYZA"[axis & 3];
}
