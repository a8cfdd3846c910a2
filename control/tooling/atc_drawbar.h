#pragma once
// The power drawbar of a machine without a tool magazine ("ATCType"
// "ManualDrawbar"): the operator changes tools by hand (the kernel's manual
// tool change) while the control opens and clamps the drawbar.

#include <string>

#include "control/kernel/machine/tool_change_atc.h"

class CAtcDrawbar : public CATC {
public:
    CAtcDrawbar();

    int Initialize() override;
    int CheckReadyToRun() override;
    int CanOperate() override { return 0; }
    int CanConfigure() override { return 0; }
    int Operate() override { return 1; }
    int IsStationReady(int) override { return 0; }
    int SetConfigVerified(int) override {
        configVerified = 1;
        return 1;
    }
    // On the NextMove back-end air and rotation have sensors of their own;
    // elsewhere the base's answers stand.
    int IsAirPressureOk() override;
    int IsSpindleTurning() override;
    int GetColletState() override { return COLLET_NO_SENSOR; }
    int IsDrawbarOpen() override;
    // Only the NextMove back-end switches the drawbar; elsewhere nothing changes.
    int SetDrawbar(int open) override;
    int CanTeachStation(int, std::string&) override { return 0; }
    int OnPersist(ControlContext* ctx, int save) override;
    // Further settings of a derived kind.
    virtual int PersistExtra(const std::string& file, int save);

    int airBlastDelay = 300;  // ms, "Air Blast Delay" of [Settings]

private:
    int LoadSettings();
};
