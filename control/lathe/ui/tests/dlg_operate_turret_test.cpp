// The turret's operate dialog on the simulated new card: a press moves the
// turret and clears its homed mark, a second press while it moves is
// ignored, the release stops it; another changer closes the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/lathe/ui/dlg_operate_turret.h"
#include "hwsim/pravocard/device_list.h"
#include "ui/controls/control_id.h"
#include "hwsim/pravocard/new_card.h"
#include "PravoAPI/server/pravo_object.h"

namespace lathe {
namespace {

// Links the turret to the simulated card. Outputs are ignored and inputs read as off. Each request
// for a command number raises the counter, so the tests read commands as the number of moves
// started.
class CardLink : public StepperChangerLink {
public:
    void SetOutput(int, bool) override {}
    bool IsOutputOn(int) const override { return false; }
    bool IsInputOn(int) const override { return false; }
    IPravo* Api() const override { return api.get(); }
    CommandHandler PlatterCallback() const override { return nullptr; }
    uint32_t NextCommandNumber() override { return ++commands; }
    std::shared_ptr<pravo::CPravo> api = std::make_shared<pravo::CPravo>();
    uint32_t commands = 0;
};

// Sets the context and the active mark directly, ahead of Initialize.
class LatheTurret : public CATCPVTurret {
public:
    void Use(ControlContext* ctx) {
        ctx_ = ctx;
        active = true;
    }
};

class OperateTurret : public ::testing::Test {
protected:
    void SetUp() override {
        // The simulated card must be in the list before Connect(0) looks for it, and the link must
        // be set before the turret's Initialize uses it.
        hwsim::pravo::set_cards({card_});
        ASSERT_EQ(link_.api->Connect(0), platform::com::S_OK);
        set_stepper_changer_link(&link_);
        ctx_.kind = KIND_STEPPER;
        ctx_.axisCount = 2;
        ctx_.toolChanger = &turret_;
        turret_.Use(&ctx_);
        ASSERT_EQ(turret_.Initialize(), 1);
        // Set after Initialize, so that these values stand whatever it does to them.
        turret_.stationCount = 8;
        turret_.SetHomed(true);
    }
    void TearDown() override {
        ctx_.toolChanger = nullptr;
        // The changer link points to a member of this fixture and is cleared before the card is
        // disconnected.
        set_stepper_changer_link(nullptr);
        link_.api->Disconnect();
        hwsim::pravo::reset_cards();
        reset_kernel_services();
    }
    std::shared_ptr<hwsim::pravo::NewStepCard> card_ = std::make_shared<hwsim::pravo::NewStepCard>();
    CardLink link_;
    LatheTurret turret_;
    ControlContext ctx_;
};

// The first press takes command number 1, and the press during the move takes none. After the
// release the same press takes number 2, which shows that the move, not the direction, blocked it.
TEST_F(OperateTurret, APressMovesAndUnhomesASecondIsIgnoredTheReleaseStops) {
    CDlgOperateTurret dialog(&ctx_);
    dialog.Press(1);
    EXPECT_TRUE(dialog.Moving());
    EXPECT_FALSE(turret_.IsHomed()) << "jogging loses the home";
    EXPECT_EQ(link_.commands, 1u);
    dialog.Press(-1);
    EXPECT_EQ(link_.commands, 1u) << "a press while the turret moves is ignored";
    dialog.Release();
    EXPECT_FALSE(dialog.Moving());
    dialog.Press(-1);
    EXPECT_EQ(link_.commands, 2u);
    // Stops the second move, so the turret is not left running when TearDown disconnects the card.
    dialog.Release();
}

TEST_F(OperateTurret, AnotherChangerClosesTheDialogAtOnce) {
    // A plain changer is not the turret type this dialog drives.
    CATC plain;
    ctx_.toolChanger = &plain;
    CDlgOperateTurret dialog(&ctx_);
    dialog.show();
    // Lets a close that the dialog has queued take effect before its visibility is checked.
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    // Even called directly on the closed dialog, a press must not request a command number.
    dialog.Press(1);
    EXPECT_EQ(link_.commands, 0u);
    ctx_.toolChanger = nullptr;
}

// The operator watches the turret home with the main window usable: no
// modal dialog stands while the homing runs, and the dialog comes back,
// modal again, for Done.
TEST_F(OperateTurret, HomeRunsWithTheDialogAwayAndBringsItBackForDone) {
    int homings = 0;
    // Starts as true so that a homing that never runs fails the check below.
    bool modalWhileHoming = true;
    // Runs in place of the homing: it notes whether a modal window stands at that moment and
    // returns at once.
    kernel_services().runLines = [&](ControlContext*, const std::vector<std::string>& lines) {
        ++homings;
        modalWhileHoming = QApplication::activeModalWidget() != nullptr;
        EXPECT_FALSE(lines.empty());
        return 1;
    };
    int stage = 0;
    // show_operate_turret does not return until the dialog is done, so the clicks have to come
    // from a timer inside its event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<CDlgOperateTurret*>(QApplication::activeModalWidget());
        // Ticks without a visible dialog are skipped, so the stage moves on only with a real
        // click.
        if (!dialog || !dialog->isVisible()) return;
        const int id = stage++ == 0 ? CDlgOperateTurret::kHomeId : 1;  // Home, then Done
        ui::find_control_as<QPushButton>(dialog, id)->click();
    });
    poll.start(10);
    // Without this bound a dialog left open would hang the whole test run, as the call below would
    // not return.
    QTimer bound;  // a dialog that never came back ends the wait
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    bound.start(5000);
    EXPECT_EQ(show_operate_turret(&ctx_), 1) << "Done after the homing closes the dialog as Done";
    EXPECT_EQ(homings, 1);
    EXPECT_FALSE(modalWhileHoming);
    // One click on Home and one on Done make exactly 2.
    EXPECT_EQ(stage, 2) << "the dialog came back after the homing";
}

}  // namespace
}  // namespace lathe
