/*
 * Answers the air, spindle and drawbar questions of two changer kinds through shared helpers, so
 * both behave alike. Sensors are read from the context's inputs, or replaced by fixed or
 * output-based answers when simulated. Drawbar commands go to the device link if there is one and
 * are also noted in the context's output image, which is what the open/closed query reads back.
 */
#include "control/tooling/atc_networked_kinds.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/tooling/atc_context.h"
#include "control/tooling/atc_io.h"
#include "control/tooling/networked_changer_link.h"

namespace {

using atc_io::kAirOk;
using atc_io::kDrawbar;
using atc_io::kSpindleTurning;
constexpr int kSpindleOn = 0;

int air_ok(const ControlContext* ctx) { return atc_simulated(ctx) || ctl_input_on(ctx, kAirOk) ? 1 : 0; }

// A simulated machine has no rotation sensor, so the spindle's own output answers: output 0 on
// counts as turning. A null context counts as standing still.
int spindle_turning(const ControlContext* ctx) {
    if (!ctx) return 0;
    return (atc_simulated(ctx) ? ctx->outputs.Test(kSpindleOn) : ctl_input_on(ctx, kSpindleTurning)) ? 1 : 0;
}

}  // namespace

NetworkedChangerLink* sc_changer_link(const ControlContext* ctx) {
    return atc_simulated(ctx) ? nullptr : networked_changer_link();
}

void sc_switch_drawbar(ControlContext* ctx, int open) {
    if (NetworkedChangerLink* link = sc_changer_link(ctx)) link->SetOutput(kDrawbar, open != 0);
    // Set even without a link, because IsDrawbarOpen() and CheckClear() judge the drawbar by this
    // image.
    if (ctx) ctx->outputs.Set(kDrawbar, open != 0);
}

int CAtcDrawbarSC::IsAirPressureOk() { return air_ok(ctx_); }

int CAtcDrawbarSC::IsSpindleTurning() { return spindle_turning(ctx_); }

int CAtcDrawbarSC::SetDrawbar(int open) {
    sc_switch_drawbar(ctx_, open);
    return 1;
}

int CAtcTableSC::IsAirPressureOk() { return air_ok(ctx_); }

int CAtcTableSC::IsSpindleTurning() { return spindle_turning(ctx_); }

int CAtcTableSC::IsDrawbarOpen() { return ctx_ && ctx_->outputs.Test(kDrawbar) ? 1 : 0; }

int CAtcTableSC::SetDrawbar(int open) {
    sc_switch_drawbar(ctx_, open);
    return 1;
}

// Returns 1 when the way is blocked, not when it is clear.
int CAtcTableSC::CheckClear() {
    if (!IsDrawbarOpen()) return 0;
    kernel_services().messageBox(kernel_services().translate("The Draw Bar must be Clamped."), false);
    return 1;
}
