#pragma once
// The table-mount changers: a row of up to 32 tool holders fixed to the
// machine table. The spindle carries the tool into or out of a holder, from
// above or, for a holder with a sideways entry, from the side, while the
// drawbar releases or grips it. CAtcTable keeps the holders and settings of
// the changer's file and the checks all kinds share; the kinds (stepper or
// simulation, NextMove, networked) drive the drawbar and read the sensors.

#include <string>
#include <vector>

#include "control/kernel/machine/atc.h"

struct TableHolder {
    double x = 0, y = 0;
    double z = 0;   // Z Ref + the taught Z; 0 within 1e-6: not taught
    double dx = 0;  // 0 within 1e-6: entered from above; else the sideways entry in X
};

class CAtcTable : public CATC {
public:
    CAtcTable();

    int Initialize() override;
    int CheckReadyToRun() override;
    int Configure() override;
    int IsStationReady(int holder) override;
    int GetColletState() override { return COLLET_OPEN_OR_UNKNOWN; }
    int HasStationPositions() override { return 1; }
    int SetStationPosition(int holder, double x, double y, double z) override;
    int OnPersist(ControlContext* ctx, int save) override;

    // 1 when a sideways holder is entered at its own height (0: above it,
    // then down).
    virtual int SideEntryAtHeight() { return 1; }
    // Further settings of a derived kind.
    virtual int PersistExtra(const std::string& file, int save);
    // Tells the operator and answers 1 when the changer is not clear to run.
    virtual int CheckClear() = 0;
    // The cover over the holders (NextMove kind only).
    virtual int CoverFitted() { return 0; }
    virtual int IsCoverInState(int /*open*/) { return 1; }

    bool IsTaught(int holder) const;
    bool IsSide(int holder) const;
    const TableHolder& Holder(int holder) const;

    std::vector<TableHolder> holders;
    double dz = 0, zRef = 0, zInsertDelta = 0;
    int delayDrawbar = 300;  // ms after opening or clamping the drawbar
    double holderFeedrate = 40.0;
    int pauseLowPress = 1;
    int delayPressure = 3000;  // ms
    int airBlastDelay = 300;   // ms
    int spindleStopDelay = 0;  // ms

private:
    int LoadSettings();
};

// The table-mount kinds' sequence and the wait for the cover door (value 1
// open, 0 closed).
int32_t atc_table_sequence(ExecEngine* engine, CommandBlock* sequence);
int32_t atc_table_step_wait_cover(void* first, void* second, int32_t message);
