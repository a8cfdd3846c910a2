/*
 * Runs a power drawbar without a magazine: settings are loaded for an active changer, a run is
 * refused while the drawbar is open, and air and spindle questions go to the NextMove functions on
 * that back-end and to the base class elsewhere.
 */
#include "control/tooling/atc_drawbar.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/tooling/atc_io.h"
#include "control/tooling/atc_nextmove.h"
#include "platform/profile/profile.h"

namespace {

using atc_io::kDrawbar;
using atc_io::kDrawbarOpenText;

}  // namespace

CAtcDrawbar::CAtcDrawbar() { manualChange = 1; }

int CAtcDrawbar::Initialize() {
    stationCount = 0;
    return active ? LoadSettings() : 1;
}

int CAtcDrawbar::LoadSettings() {
    airBlastDelay = platform::get_private_profile_int("Settings", "Air Blast Delay", 300, GetConfigFile());
    return PersistExtra(GetConfigFile(), 0);
}

// Having nothing further to store counts as success, since 0 would make LoadSettings and OnPersist
// fail.
int CAtcDrawbar::PersistExtra(const std::string&, int) { return 1; }

int CAtcDrawbar::CheckReadyToRun() {
    if (IsDrawbarOpen() != 1) return 1;
    kernel_services().messageBox(kernel_services().translate(kDrawbarOpenText), false);
    return 0;
}

int CAtcDrawbar::IsAirPressureOk() {
    return atc_on_nextmove(ctx_) ? atc_nextmove_air_ok(ctx_) : CATC::IsAirPressureOk();
}

int CAtcDrawbar::IsSpindleTurning() {
    return atc_on_nextmove(ctx_) ? atc_nextmove_spindle_turning(ctx_) : CATC::IsSpindleTurning();
}

int CAtcDrawbar::SetDrawbar(int open) {
    atc_nextmove_switch_drawbar(ctx_, open, airBlastDelay);
    return 1;
}

// Judged by the control's own output, not by a sensor; without a context it counts as closed.
int CAtcDrawbar::IsDrawbarOpen() { return ctx_ && ctx_->outputs.Test(kDrawbar) ? 1 : 0; }

int CAtcDrawbar::OnPersist(ControlContext* ctx, int save) {
    if (save && active && !PersistExtra(GetConfigFile(), 1)) return 0;
    return CATC::OnPersist(ctx, save);
}
