#pragma once
// The power drawbar ("PowerDrawbarSC") and the table-mount changer
// ("TableMount-SC") of the networked back-end, also made by the simulation.
// On the controller they switch the drawbar (output 100) through the
// networked changer link and read air (input 3) and the spindle's rotation
// (input 222); on the simulation the drawbar is the context's output 100.

#include "control/tooling/atc_drawbar.h"
#include "control/tooling/atc_table.h"

struct ControlContext;
class NetworkedChangerLink;

class CAtcDrawbarSC : public CAtcDrawbar {
public:
    int IsAirPressureOk() override;
    int IsSpindleTurning() override;
    int SetDrawbar(int open) override;
};

class CAtcTableSC : public CAtcTable {
public:
    int IsAirPressureOk() override;
    int IsSpindleTurning() override;
    int GetColletState() override { return COLLET_NO_SENSOR; }
    int IsDrawbarOpen() override;
    int SetDrawbar(int open) override;
    int CheckClear() override;
    // Sideways holders are entered above their height, then down.
    int SideEntryAtHeight() override { return 0; }
};

// What the networked kinds share. The link is null on the simulation
// back-end and while no networked device is connected.
NetworkedChangerLink* sc_changer_link(const ControlContext* ctx);
// Output 100 through the link when there is one; the context's image
// follows in any case.
void sc_switch_drawbar(ControlContext* ctx, int open);
