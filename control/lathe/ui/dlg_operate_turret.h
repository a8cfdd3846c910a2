#pragma once
// 179 "Operate Turret": jogs the card's turret by hand. "+" moves it on by
// five units and "-" back by one station while held, releasing stops it;
// either clears the homed mark. "Home" homes it through MDI lines. Every
// 100 ms the dialog shows the homed mark and the home sensor (input 110).

#include <string>
#include <vector>

#include "control/lathe/lathe_turret.h"
#include "control/panels/dialogs/dlg_base.h"

class QLabel;
class QPushButton;

namespace lathe {

class CDlgOperateTurret : public CDlgBase {
public:
    static constexpr int kTemplateId = 179;
    static constexpr int kPlusId = 1337, kMinusId = 1338, kHomeId = 1339;
    static constexpr int kHomedId = 1340, kHomeSensorId = 1341;
    static constexpr int kPollMs = 100;
    static constexpr int kHomeSensorInput = 110;
    static constexpr double kPlusTravel = 5.0;

    explicit CDlgOperateTurret(ControlContext* ctx, QWidget* parent = nullptr);
    ~CDlgOperateTurret() override;

    // The buttons' press and release, as the owner-drawn buttons send them.
    void Press(int direction);
    void Release();
    // Home hides the dialog and leaves its modal loop; the owner of the loop
    // takes the request and runs the homing, then shows the dialog again.
    void Home();
    bool TakeHomeRequest();
    void RunHome();
    // Shows the homed mark and the home sensor.
    void Refresh();
    bool Moving() const { return moving_; }

protected:
    std::string DialogSection() const override { return "DlgOperateTurret"; }
    std::vector<int> TranslatedControls() const override { return {kHomeId, kHomedId, kHomeSensorId, 1}; }
    void timerEvent(QTimerEvent* event) override;

private:
    CATCPVTurret* Turret() const;
    ControlContext* ctx_;
    QLabel* homed_ = nullptr;
    QLabel* sensor_ = nullptr;
    QPushButton* done_ = nullptr;
    bool moving_ = false;
    bool homeAsked_ = false;
    int timer_ = 0;
};

// Shows dialog 179 modally on the user-interface thread; 1 when it closed
// with Done.
int show_operate_turret(ControlContext* ctx);

}  // namespace lathe
