#pragma once
// The table-mount changers of the stepper back-end ("TableMount-PV", also
// made by the simulation) and of the NextMove back-end ("TableMount", also
// made by the simulation; with an optional cover over the holders).

#include "control/tooling/atc_nextmove.h"
#include "control/tooling/atc_table.h"

class NextMoveChangerLink;
class StepperChangerLink;

class CAtcTablePV : public CAtcTable {
public:
    int CanConfigure() override { return 0; }
    int IsAirPressureOk() override;
    int IsSpindleTurning() override;
    int GetColletState() override { return COLLET_NO_SENSOR; }
    int IsDrawbarOpen() override;
    int SetDrawbar(int open) override;
    int CheckClear() override;

private:
    StepperChangerLink* Link() const;
};

class CAtcTableNM : public CAtcTable {
public:
    int Initialize() override;
    // The operate dialog of the cover; 1 on OK.
    int Operate() override;
    int IsAirPressureOk() override;
    int IsSpindleTurning() override;
    int GetColletState() override;
    int IsDrawbarOpen() override;
    int SetDrawbar(int open) override;
    int CheckClear() override;
    int CoverFitted() override;
    int IsCoverInState(int open) override;

private:
    bool OnNextMove() const { return atc_on_nextmove(ctx_); }
    NextMoveChangerLink* Link() const { return atc_nextmove_link(ctx_); }
};
