/*
 * Gives changer code null-tolerant access to the NextMove device. The link is handed out just for
 * a context of that kind, and drawbar switching goes through it, while the two sensors are read
 * from the context's inputs whatever its kind.
 */
#include "control/tooling/atc_nextmove.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/tooling/atc_io.h"
#include "control/tooling/atc_tool_change.h"
#include "control/tooling/nextmove_changer_link.h"

namespace {

constexpr int kAirOkNextMove = 4;  // the NextMove machines wire their air sensor to input 4

}  // namespace

bool atc_on_nextmove(const ControlContext* ctx) { return ctx && ctx->kind == KIND_NEXTMOVE; }

NextMoveChangerLink* atc_nextmove_link(const ControlContext* ctx) {
    return atc_on_nextmove(ctx) ? nextmove_changer_link() : nullptr;
}

void atc_nextmove_switch_drawbar(const ControlContext* ctx, int open, int airBlastDelayMs) {
    // The shared helper does the switching; the lambda merely directs its outputs to this link.
    if (NextMoveChangerLink* link = atc_nextmove_link(ctx))
        atc_switch_drawbar(open, airBlastDelayMs, [link](int output, bool on) { link->SetOutput(output, on); });
}

// A null context reads as no air, the answer that holds a change back.
bool atc_nextmove_air_ok(const ControlContext* ctx) { return ctx && ctl_input_on(ctx, kAirOkNextMove); }

bool atc_nextmove_spindle_turning(const ControlContext* ctx) {
    return ctx && ctl_input_on(ctx, atc_io::kSpindleTurning);
}
