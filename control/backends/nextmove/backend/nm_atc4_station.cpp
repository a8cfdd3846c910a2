/*
 * Answers the four-station changer's questions from the card: outputs show which stations are
 * raised and whether the drawbar is open, and status bits show the rest. Initialize has to run
 * before the other methods because it fetches the device they share; without a device, bits and
 * outputs read as off.
 */
#include "control/backends/nextmove/backend/nm_atc4_station.h"

#include "control/backends/nextmove/backend/nm_backend.h"

namespace nextmove {

namespace {
constexpr int kStations = 4;
}

int CAtc4StationNM::Initialize() {
    device_ = nm_device(ctx_);
    return CAtc4Station::Initialize();
}

bool CAtc4StationNM::Bit(int bit) const { return device_ && device_->IsStatusBitSet(bit); }

int CAtc4StationNM::IsStationUp(int station) {
    // Stations count from 0 here: station 3 is output 96 + 3 = 99, and a 4 would reach the
    // drawbar's output 100.
    if (!device_ || station < 0 || station >= kStations) return 0;
    return device_->IsOutputOn(OUT_STATION_UP + station) ? 1 : 0;
}

int CAtc4StationNM::SetStationUp(int station, int up) {
    if (!device_ || station < 0 || station >= kStations) return 0;
    device_->SetOutput(OUT_STATION_UP + station, up == 1);
    return 1;
}

int CAtc4StationNM::IsToolInPosition() { return Bit(BIT_TOOL_IN_POSITION) ? 1 : 0; }
int CAtc4StationNM::IsAirPressureOk() { return Bit(BIT_AIR_OK) ? 1 : 0; }
int CAtc4StationNM::IsSpindleTurning() { return Bit(BIT_SPINDLE_TURNING) ? 1 : 0; }

int CAtc4StationNM::GetColletState() {
    // An open drawbar decides the answer before the tool bit is looked at.
    if (IsDrawbarOpen()) return COLLET_OPEN_OR_UNKNOWN;
    return Bit(BIT_TOOL_IN_COLLET) ? COLLET_HOLDING : COLLET_EMPTY;
}

int CAtc4StationNM::IsDrawbarOpen() { return device_ && device_->IsOutputOn(OUT_DRAWBAR) ? 1 : 0; }

int CAtc4StationNM::SetDrawbar(int open) {
    if (device_) device_->SetOutput(OUT_DRAWBAR, open == 1);
    return 1;
}

}  // namespace nextmove
