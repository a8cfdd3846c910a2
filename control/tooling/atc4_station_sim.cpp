/*
 * Answers the four-station hardware calls from memory, with spindle rotation taken from the
 * context's output 0, and tells the changer view, if there is one, when a station moves.
 */
#include "control/tooling/atc4_station_sim.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/settings_service.h"
#include "control/kernel/machine/changer_view.h"

CAtc4StationSim::CAtc4StationSim() { noToolSensor_ = app_settings().GetSettingInt("ATCSimNoToolInSpindle", 0); }

int CAtc4StationSim::IsStationUp(int station) {
    return station >= 0 && station < static_cast<int>(up_.size()) ? up_[station] : 0;
}

int CAtc4StationSim::SetStationUp(int station, int up) {
    if (station < 0 || station >= static_cast<int>(up_.size())) return 0;
    // Exactly 1 raises; any other value lowers.
    up_[station] = up == 1 ? 1 : 0;
    if (ChangerView* view = changer_view()) view->MechanicsMoved(0, 0);
    return 1;
}

int CAtc4StationSim::IsSpindleTurning() { return ctx_ && ctx_->outputs.Test(0) ? 1 : 0; }
