#pragma once
// 5106 "Operate Turret": the networked controller's turret. "Current
// Station:" shows the station the turret stands at (1-based, "?" while it
// is not known), refreshed every 100 ms; "+" and "-" index it one station on
// or back by the MDI line "M6 T-n", the dialog disabled until the run ends.
// With the door open (and its interlock not overridden) the turret is not
// operated.

#include <string>
#include <vector>

#include "control/lathe/lathe_sc_turret.h"
#include "control/panels/dialogs/dlg_base.h"

class QLabel;
class QPushButton;

namespace lathe {

class CDlgOperateSCTurret : public CDlgBase {
public:
    static constexpr int kTemplateId = 5106;
    static constexpr int kStationId = 1608, kPlusId = 1337, kMinusId = 1338;
    static constexpr int kPollMs = 100;
    static constexpr int kStationFontHeight = 26;

    explicit CDlgOperateSCTurret(ControlContext* ctx, QWidget* parent = nullptr);
    ~CDlgOperateSCTurret() override;

    // "+" (1) or "-" (-1).
    void Step(int direction);
    void Refresh();
    // The MDI line a step runs: "M6 T-n", n the 1-based target station.
    static std::string StepLine(int currentStation, int stationCount, int direction);

protected:
    std::string DialogSection() const override { return "DlgOperateSCTurret"; }
    std::vector<int> TranslatedControls() const override { return {1}; }
    void timerEvent(QTimerEvent* event) override;

private:
    bool DoorBlocks() const;
    ControlContext* ctx_;
    QLabel* station_ = nullptr;
    int timer_ = 0;
};

// Shows dialog 5106 modally on the user-interface thread; 1 when it closed
// with Done.
int show_operate_sc_turret(ControlContext* ctx);

}  // namespace lathe
