#pragma once
// Dialog 7000 "Operate ATC" of the networked platter: the platter's and
// drawbar's switches shown live (every 250 ms), the holder at the spindle,
// and buttons that clamp or open the drawbar, swing the platter in or out,
// turn it home or one holder on or back, and take the machine's Z as the
// lower tool-change height.

#include "control/tooling/ui/dlg_operate_platter.h"

class CAtcPlatterSC;

class CDlgOperateSCATC : public CDlgOperatePlatter {
public:
    CDlgOperateSCATC(ControlContext* ctx, CAtcPlatterSC* platter, QWidget* parent = nullptr);

    // One tick: the switches and the holder as the device shows them.
    void Refresh() override;
    QString HolderText() const { return Text(1608); }

protected:
    std::string DialogSection() const override { return "DlgOperateSCATC"; }
    std::vector<int> TranslatedControls() const override {
        return {1361, 1362, 1363, 1359, 1360, 1606, 1607, 1340, 1372, 1373, 1370, 1371, 1374, 1375, 1376, 1609, 1};
    }
    bool OnControlCommand(int id, unsigned notification) override;

private:
    bool Turning() const;
    void TurnBy(int holders);
    void HomePlatter();
    void SetLowerZ();

    CAtcPlatterSC* platter_;
};
