#pragma once
// The simulated four-station changer ("ATCType" "4Station"): stations,
// drawbar and the no-tool sensor live in memory.

#include <array>

#include "control/tooling/atc4_station.h"

class CAtc4StationSim : public CAtc4Station {
public:
    CAtc4StationSim();

    int IsStationUp(int station) override;
    int SetStationUp(int station, int up) override;
    int IsSpindleTurning() override;
    int GetColletState() override { return noToolSensor_ ? COLLET_NO_SENSOR : COLLET_HOLDING; }
    int IsDrawbarOpen() override { return drawbarClamped_ ? 0 : 1; }
    int SetDrawbar(int open) override {
        drawbarClamped_ = open ? 0 : 1;
        return 1;
    }

private:
    std::array<int, 4> up_{};
    int drawbarClamped_ = 1;
    int noToolSensor_ = 0;
};
