#pragma once
// The four-station changer behind an interface box on a parallel port
// ("ATCType" "4StationLPT"). The box multiplexes 12 outputs and 24 inputs
// over the data register, the strobe and four status lines; it comes up
// locked and must be unlocked by clocking its address 15 before its
// outputs act. One lock serialises every exchange with it.

#include <mutex>

#include "control/tooling/atc4_station.h"

class CAtc4StationLPT : public CAtc4Station {
public:
    // Box addresses.
    enum : int {
        OUT_STATION_UP = 6,  // 6..9 raise stations 1..4
        OUT_DRAWBAR = 10,
        OUT_UNLOCK = 15,
        IN_TOOL_IN_COLLET = 0,
        IN_SPINDLE_TURNING = 4,
        IN_TOOL_NOT_IN_POSITION = 5,
        IN_LOW_AIR = 6,
        IN_STATION_UP = 16,  // 16..19
        IN_DRAWBAR_OPEN = 20,
        IN_LOCKED = 23,
    };

    CAtc4StationLPT() = default;
    ~CAtc4StationLPT() override;

    int OpenPort(int port);
    int ClosePort();
    int WriteOutput(int address, int level);
    int ReadInput(int n);
    int Port() const { return port_; }

    int IsStationUp(int station) override { return ReadInput(IN_STATION_UP + station); }
    int SetStationUp(int station, int up) override;
    int IsToolInPosition() override { return ReadInput(IN_TOOL_NOT_IN_POSITION) ? 0 : 1; }
    int HasPortInterface() override { return 1; }
    void ClockUnlockLine(int level) override;
    void ResetInterface() override;
    int Unlock(int maxClocks) override;
    int IsLocked() override { return ReadInput(IN_LOCKED); }
    int CheckInterface() override;

    int Initialize() override;
    int CheckReadyToRun() override;
    // False, with a message naming the device and how to get it, while the
    // port is not open.
    bool RequirePort();
    int IsAirPressureOk() override { return ReadInput(IN_LOW_AIR) ? 0 : 1; }
    int IsSpindleTurning() override { return ReadInput(IN_SPINDLE_TURNING); }
    int GetColletState() override;
    int IsDrawbarOpen() override { return ReadInput(IN_DRAWBAR_OPEN); }
    int SetDrawbar(int open) override;
    int OnBeginRun(ControlContext* ctx) override;
    int OnClose(ControlContext* ctx) override;
    int OnCommCheck(ControlContext* ctx, int value) override;
    int OnSaveConfig(ControlContext* ctx) override;

private:
    void Strobe();
    std::recursive_mutex lock_;
    int port_ = -1;
};

// The countdown of configuration saves refused while the box is unsafe.
void atc_lpt_reset_exit_countdown();
