#pragma once
// 307 "Set Turret Home Position": asked before a run when the turret is not
// homed. "Move Turret Home" (OK) homes it; the second button homes it and
// goes back to the station it stood at (hidden without one); Cancel leaves
// it unhomed, and the run does not start.

#include <string>
#include <vector>

#include "control/lathe/lathe_turret.h"
#include "control/panels/dialogs/dlg_base.h"

namespace lathe {

class CDlgTurretSetHome : public CDlgBase {
public:
    static constexpr int kTemplateId = 307;
    static constexpr int kHomeThenStationId = 1333;
    static constexpr int kHomeTextId = 1750, kHomeThenStationTextId = 1762, kCancelTextId = 1774;

    // `station`: the station to offer to go back to, 1-based; 0 for none.
    explicit CDlgTurretSetHome(int station, QWidget* parent = nullptr);

    // The operator's choice once the dialog has closed.
    TurretHomeChoice Choice() const;

protected:
    std::string DialogSection() const override { return "DlgSetTurretHome"; }
    std::vector<int> TranslatedControls() const override {
        return {1, kHomeThenStationId, 2, kHomeTextId, kHomeThenStationTextId, kCancelTextId};
    }
};

// Shows the dialog on the user-interface thread (a call from another thread
// waits for it) and answers the operator's choice.
TurretHomeChoice ask_turret_home(int station);

// Makes the turret's run check ask through the dialog, and its operate
// command open dialog 179.
void install_turret_home_dialog();

}  // namespace lathe
