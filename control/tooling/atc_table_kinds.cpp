#include "control/tooling/atc_table_kinds.h"

#include "control/kernel/control_context.h"
#include "control/kernel/ctl_functions.h"
#include "control/kernel/kernel_services.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/atc_texts.h"
#include "control/tooling/atc_tool_change.h"
#include "control/tooling/nextmove_changer_link.h"
#include "control/tooling/stepper_changer_link.h"
#include "platform/log/logger.h"

namespace {

constexpr int kAirOk = 3, kAirOkNextMove = 4, kColletHasTool = 111, kCoverOpen = 140;
constexpr int kSpindleRotatingSafe = 222;
constexpr int kDrawbar = 100, kCover = 112;

void show(const char* english) { kernel_services().messageBox(kernel_services().translate(english), false); }

bool simulated(const ControlContext* ctx) { return !ctx || ctx->kind == KIND_SIMULATION; }

}  // namespace

// ---- stepper (and simulation) ------------------------------------------------------

StepperChangerLink* CAtcTablePV::Link() const { return simulated(ctx_) ? nullptr : stepper_changer_link(); }

int CAtcTablePV::IsAirPressureOk() { return simulated(ctx_) || ctl_input_on(ctx_, kAirOk) ? 1 : 0; }

int CAtcTablePV::IsSpindleTurning() { return !simulated(ctx_) && ctl_input_on(ctx_, kSpindleRotatingSafe) ? 1 : 0; }

int CAtcTablePV::IsDrawbarOpen() { return ctx_ && ctx_->outputs.Test(kDrawbar) ? 1 : 0; }

int CAtcTablePV::SetDrawbar(int open) {
    if (StepperChangerLink* link = Link()) {
        atc_switch_drawbar(open, airBlastDelay, [link](int output, bool on) { link->SetOutput(output, on); });
    } else if (ctx_) {
        ctx_->outputs.Set(kDrawbar, open != 0);
    }
    return 1;
}

int CAtcTablePV::CheckClear() {
    if (!IsDrawbarOpen()) return 0;
    show("The Draw Bar must be Clamped.");
    return 1;
}

// ---- NextMove (and simulation) ------------------------------------------------------

bool CAtcTableNM::OnNextMove() const { return ctx_ && ctx_->kind == KIND_NEXTMOVE; }

NextMoveChangerLink* CAtcTableNM::Link() const { return OnNextMove() ? nextmove_changer_link() : nullptr; }

// On the card the drawbar and the cover are switched through the device; a
// changer that cannot reach it must not pretend to change tools.
int CAtcTableNM::Initialize() {
    if (active && OnNextMove() && !nextmove_changer_link()) {
        platform::log_printf(platform::LOG_ERROR, "Table-mount changer: the NextMove device offers no changer link");
        atc_message(IDS_ATC_NOT_ENABLED);
        return 0;
    }
    return CAtcTable::Initialize();
}

int CAtcTableNM::Operate() { return atc_operate_changer(ctx_) ? 1 : 0; }

int CAtcTableNM::IsAirPressureOk() { return !OnNextMove() || ctl_input_on(ctx_, kAirOkNextMove) ? 1 : 0; }

int CAtcTableNM::IsSpindleTurning() { return OnNextMove() && ctl_input_on(ctx_, kSpindleRotatingSafe) ? 1 : 0; }

int CAtcTableNM::GetColletState() {
    if (!OnNextMove() || ctl_input_map(ctx_, kColletHasTool) < 0) return COLLET_NO_SENSOR;
    if (IsDrawbarOpen()) return COLLET_OPEN_OR_UNKNOWN;
    return ctl_input_on(ctx_, kColletHasTool) ? COLLET_EMPTY : COLLET_HOLDING;
}

int CAtcTableNM::IsDrawbarOpen() { return ctx_ && ctx_->outputs.Test(kDrawbar) ? 1 : 0; }

int CAtcTableNM::SetDrawbar(int open) {
    if (NextMoveChangerLink* link = Link())
        atc_switch_drawbar(open, airBlastDelay, [link](int output, bool on) { link->SetOutput(output, on); });
    return 1;
}

int CAtcTableNM::CheckClear() {
    if (!IsDrawbarOpen() && !(ctx_ && ctx_->outputs.Test(kCover))) return 0;
    show("The Draw Bar must be Clamped and the ATC Cover must be closed.");
    return 1;
}

int CAtcTableNM::CoverFitted() { return OnNextMove() && ctl_output_map(ctx_, kCover) >= 0 ? 1 : 0; }

int CAtcTableNM::IsCoverInState(int open) {
    NextMoveChangerLink* link = Link();
    const bool isOpen = link && link->IsStatusBitSet(kCoverOpen);
    return isOpen == (open != 0) ? 1 : 0;
}
