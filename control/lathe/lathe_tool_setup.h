#pragma once
// The tool library set-up opened at the machine's current position: the
// server shows the tool tip there, so that the operator can take a tool's
// offset by touching off.

#include <cstdint>

struct ControlContext;

namespace lathe {

class CTToolLibrary;

// The position the set-up is opened at: machine position - machine offset
// + the current tool's offset, Z then X.
struct SetupPosition {
    double z = 0.0;
    double x = 0.0;
};
SetupPosition current_tool_position(ControlContext* ctx);

// Runs the set-up; the selected tool, or -999 when the operator cancelled.
// A value of -998 or more means the operator confirmed.
int setup_at_current_position(ControlContext* ctx, CTToolLibrary& library, int initialTool, std::int32_t window);

inline constexpr int kSetupCancelled = -999;
inline bool setup_confirmed(int result) { return result >= -998; }

}  // namespace lathe
