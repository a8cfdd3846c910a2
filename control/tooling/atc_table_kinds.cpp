/*
 * Carries out drawbar switching and sensor queries for two kinds of table-mount changer. The
 * stepper kind works through its changer link or, without one, sets the output in the context; the
 * NextMove kind goes through the atc_nextmove calls and adds the cover. Both take the drawbar's
 * state from the context's outputs, so it is the commanded state and not a sensed one. Without the
 * hardware, air reads as present and the spindle as stopped.
 */
#include "control/tooling/atc_table_kinds.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/tooling/atc_context.h"
#include "control/tooling/atc_io.h"
#include "control/tooling/atc_nextmove.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/atc_texts.h"
#include "control/tooling/atc_tool_change.h"
#include "control/tooling/nextmove_changer_link.h"
#include "control/tooling/stepper_changer_link.h"
#include "platform/log/logger.h"

namespace {

using atc_io::kAirOk;
using atc_io::kDrawbar;
using atc_io::kSpindleTurning;
// The first is an input number resolved through ctl_input_map, the second a status bit of the
// changer link; the two are not interchangeable.
constexpr int kColletHasTool = 111, kCoverOpen = 140;
using atc_io::kTableCover;

}  // namespace

// ---- stepper (and simulation) ------------------------------------------------------

StepperChangerLink* CAtcTablePV::Link() const { return atc_simulated(ctx_) ? nullptr : stepper_changer_link(); }

int CAtcTablePV::IsAirPressureOk() { return atc_simulated(ctx_) || ctl_input_on(ctx_, kAirOk) ? 1 : 0; }

int CAtcTablePV::IsSpindleTurning() { return !atc_simulated(ctx_) && ctl_input_on(ctx_, kSpindleTurning) ? 1 : 0; }

int CAtcTablePV::IsDrawbarOpen() { return ctx_ && ctx_->outputs.Test(kDrawbar) ? 1 : 0; }

int CAtcTablePV::SetDrawbar(int open) {
    if (StepperChangerLink* link = Link()) {
        // The helper switches drawbar and air blast in opposite orders for opening and clamping,
        // so the outputs must not be set here one by one.
        atc_switch_drawbar(open, airBlastDelay, [link](int output, bool on) { link->SetOutput(output, on); });
    } else if (ctx_) {
        ctx_->outputs.Set(kDrawbar, open != 0);
    }
    return 1;
}

int CAtcTablePV::CheckClear() {
    if (!IsDrawbarOpen()) return 0;
    atc_show("The Draw Bar must be Clamped.");
    return 1;
}

// ---- NextMove (and simulation) ------------------------------------------------------

// On the card the drawbar and the cover are switched through the device; a
// changer that cannot reach it must not pretend to change tools.
int CAtcTableNM::Initialize() {
    // An inactive changer skips this test, so a missing link matters only where tools would really
    // be changed.
    if (active && OnNextMove() && !nextmove_changer_link()) {
        platform::log_printf(platform::LOG_ERROR, "Table-mount changer: the NextMove device offers no changer link");
        atc_message(IDS_ATC_NOT_ENABLED);
        return 0;
    }
    return CAtcTable::Initialize();
}

int CAtcTableNM::Operate() { return atc_operate_changer(ctx_) ? 1 : 0; }

int CAtcTableNM::IsAirPressureOk() { return !OnNextMove() || atc_nextmove_air_ok(ctx_) ? 1 : 0; }

int CAtcTableNM::IsSpindleTurning() { return OnNextMove() && atc_nextmove_spindle_turning(ctx_) ? 1 : 0; }

int CAtcTableNM::GetColletState() {
    // A negative mapping means that the input is not assigned, which is reported as no sensor. The
    // open drawbar is ruled out before the input is read, so COLLET_HOLDING, which makes the
    // planner assume a stray tool, needs a clamped drawbar.
    if (!OnNextMove() || ctl_input_map(ctx_, kColletHasTool) < 0) return COLLET_NO_SENSOR;
    if (IsDrawbarOpen()) return COLLET_OPEN_OR_UNKNOWN;
    return ctl_input_on(ctx_, kColletHasTool) ? COLLET_EMPTY : COLLET_HOLDING;
}

int CAtcTableNM::IsDrawbarOpen() { return ctx_ && ctx_->outputs.Test(kDrawbar) ? 1 : 0; }

int CAtcTableNM::SetDrawbar(int open) {
    atc_nextmove_switch_drawbar(ctx_, open, airBlastDelay);
    return 1;
}

int CAtcTableNM::CheckClear() {
    if (!IsDrawbarOpen() && !(ctx_ && ctx_->outputs.Test(kTableCover))) return 0;
    atc_show("The Draw Bar must be Clamped and the ATC Cover must be closed.");
    return 1;
}

int CAtcTableNM::CoverFitted() { return OnNextMove() && ctl_output_map(ctx_, kTableCover) >= 0 ? 1 : 0; }

int CAtcTableNM::IsCoverInState(int open) {
    NextMoveChangerLink* link = Link();
    // Without a link the cover counts as closed: asked for 0 this answers 1, asked for 1 it
    // answers 0.
    const bool isOpen = link && link->IsStatusBitSet(kCoverOpen);
    return isOpen == (open != 0) ? 1 : 0;
}
