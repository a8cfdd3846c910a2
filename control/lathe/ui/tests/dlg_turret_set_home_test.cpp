// The turret's set-home dialog: each button gives its choice, and the way
// back to a station is offered only with a station to go back to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "control/lathe/ui/dlg_turret_set_home.h"
#include "ui/controls/control_id.h"

namespace lathe {
namespace {

// The search covers the dialog's whole widget tree and stops at the first push button whose
// control id matches. It gives null when no button carries the id, so a caller that expects one
// has to check before clicking.
QPushButton* button(CDlgTurretSetHome& dialog, int id) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (ui::control_id(b) == id) return b;
    return nullptr;
}

TEST(TurretSetHomeDialog, EachButtonGivesItsChoice) {
    struct Case {
        int id;
        TurretHomeChoice choice;
    };
    for (const Case c : {Case{1, TurretHomeChoice::Home},
                         Case{CDlgTurretSetHome::kHomeThenStationId, TurretHomeChoice::HomeThenStation},
                         Case{2, TurretHomeChoice::Cancel}}) {
        // A click closes the dialog and fixes its choice, so each case gets a new one. Station 3
        // is passed so that the way back is on offer for the middle case.
        CDlgTurretSetHome dialog(3);
        dialog.show();
        QPushButton* b = button(dialog, c.id);
        ASSERT_NE(b, nullptr) << c.id;
        b->click();
        EXPECT_FALSE(dialog.isVisible()) << c.id;
        EXPECT_EQ(dialog.Choice(), c.choice) << c.id;
    }
}

TEST(TurretSetHomeDialog, TheWayBackNamesTheStationAndIsHiddenWithoutOne) {
    CDlgTurretSetHome withStation(3);
    withStation.show();
    QPushButton* back = button(withStation, CDlgTurretSetHome::kHomeThenStationId);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    EXPECT_TRUE(back->text().endsWith("Station 3")) << back->text().toStdString();

    // Station 0 means there is nothing to go back to. No button is clicked here, so the Cancel
    // read below is the choice the dialog already holds when it opens.
    CDlgTurretSetHome without(0);
    without.show();
    // The button is hidden, not left out: the lookup still has to find it in the widget tree.
    EXPECT_FALSE(button(without, CDlgTurretSetHome::kHomeThenStationId)->isVisible());
    EXPECT_EQ(without.Choice(), TurretHomeChoice::Cancel) << "closing the window is Cancel";
}

}  // namespace
}  // namespace lathe
