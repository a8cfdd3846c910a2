#pragma once
// The turret of the networked controller ("ATCType" "SiegTurret"): the
// controller indexes it itself on an "M6T" line and reports where it stands.

#include <cstdint>

#include "control/kernel/machine/tool_change_atc.h"

struct CommandBlock;
struct ControlContext;
struct ExecEngine;

namespace lathe {

class CATCSCTurret : public CATC {
public:
    // The station count; the current station as the controller reports it.
    int Initialize() override;
    int CheckReadyToRun() override;
    // The operate window (dialog 5106), when the program's windows installed one.
    int Operate() override;
    int Configure() override;
    // The table's check may forget a station that holds no tool: the
    // controller still knows where its turret stands.
    int ValidateStations() override;
    int GetColletState() override { return COLLET_NO_SENSOR; }
    int ReportsItsStation() override { return controllerStation_ ? 1 : 0; }
    bool SelectsTool(int tool) override;

private:
    // The station the controller reports, when it answers with one.
    void TakeControllerStation();

    bool controllerStation_ = false;
};

// The station the controller's tool position names, or -1 for none: the
// controller counts stations from 1.
int sc_turret_station_of(int32_t position, int stationCount);

// The operate window of the networked turret; none without windows.
using SCTurretOperateWindow = int (*)(ControlContext* ctx);
void set_sc_turret_operate_window(SCTurretOperateWindow window);

// The networked turret's tool-change sequence: overrides off, the index
// command, the new tool selected, overrides back on.
int32_t sc_turret_change_sequence(ExecEngine* engine, CommandBlock* sequence);

}  // namespace lathe
