#pragma once
// The four-station changer on a NextMove machine: stations are raised by
// outputs 96-99 of the card, the drawbar opens with output 100, and the
// card's status bits report air, tool position, collet and spindle.

#include "control/tooling/atc4_station.h"

namespace nextmove {

class CNM;

class CAtc4StationNM : public CAtc4Station {
public:
    enum : int {
        OUT_STATION_UP = 96,  // 96..99 raise stations 1..4
        OUT_DRAWBAR = 100,
        BIT_AIR_OK = 4,
        BIT_TOOL_IN_POSITION = 110,
        BIT_TOOL_IN_COLLET = 111,
        BIT_SPINDLE_TURNING = 222,
    };

    int Initialize() override;
    int IsStationUp(int station) override;
    int SetStationUp(int station, int up) override;
    int IsToolInPosition() override;
    int IsAirPressureOk() override;
    int IsSpindleTurning() override;
    int GetColletState() override;
    int IsDrawbarOpen() override;
    int SetDrawbar(int open) override;

private:
    bool Bit(int bit) const;
    CNM* device_ = nullptr;
};

}  // namespace nextmove
