// Homing: which choices the dialog offers by controller kind, homed state,
// quick-home permission and machine model, and what each choice does on the
// simulated mill (quick home without an NC line, the others through the
// reference-point sequence).
#include <gtest/gtest.h>

#include "control/panels/setup_dialogs/dlg_ref_pt.h"
#include "control/panels/setup_dialogs/tests/setup_fixture.h"

namespace {

using namespace setup_testing;

class HomeTest : public SetupFixture {};

// Check Home is enabled just when the machine is homed, and the last four models hide it whatever
// the case of their letters. Quick Home is offered on a simulation in any state. On the other
// kinds the machine has to be homed or allowed to quick home, and the homing must not be marked
// invalid: the "homing not completed" row is both homed and allowed, yet the mark still rules it
// out.
TEST_F(HomeTest, ChoicesOfferedByKindStateAndModel) {
    struct Case {
        const char* name;
        uint8_t kind;
        bool homed, quickAllowed, invalid;
        const char* model;
        bool checkEnabled, checkShown, quickEnabled;
    } cases[] = {
        {"unhomed simulation", KIND_SIMULATION, false, false, false, "SimMill3", false, true, true},
        {"homed simulation", KIND_SIMULATION, true, false, false, "SimMill3", true, true, true},
        {"simulation ignores the invalid mark", KIND_SIMULATION, false, false, true, "", false, true, true},
        {"unhomed card", KIND_STEPPER, false, false, false, "StepMill3", false, true, false},
        {"card allowed to quick home", KIND_STEPPER, false, true, false, "StepMill3", false, true, true},
        {"homed card", KIND_NEXTMOVE, true, false, false, "NMMill3", true, true, true},
        {"homing not completed", KIND_NEXTMOVE, true, true, true, "NMMill3", true, true, false},
        {"ORVALO", KIND_SIMULATION, true, false, false, "ORVALO", true, false, true},
        {"vemmo in any case", KIND_SIMULATION, true, false, false, "vemmo", true, false, true},
        {"Ostrel", KIND_STEPPER, true, false, false, "Ostrel", true, false, true},
        {"Vettra", KIND_STEPPER, true, false, false, "VETTRA", true, false, true},
    };
    StartMill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changing the kind in the context is enough for the dialog's choices; the simulated mill
        // started above keeps running underneath.
        ctx->kind = c.kind;
        ctl_set_homed(ctx, c.homed);
        const HomingFacts facts{c.quickAllowed, c.invalid, c.model};
        when_shown<CDlgRefPt>([&](CDlgRefPt& dialog) {
            QWidget* check = ui::find_control(&dialog, CDlgRefPt::kCheckHome);
            EXPECT_EQ(check->isEnabled(), c.checkEnabled);
            // isHidden reports the control's own state, where isVisible would also depend on its
            // parents being shown.
            EXPECT_EQ(!check->isHidden(), c.checkShown);
            EXPECT_EQ(ui::find_control(&dialog, CDlgRefPt::kQuickHome)->isEnabled(), c.quickEnabled);
            click(dialog, 2);
        });
        CDlgRefPt dialog(facts, nullptr, ctx);
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    }
    ctx->kind = KIND_SIMULATION;
}

// On a simulation Quick Home sets the positions to 0 and the homed flag directly. The empty list
// of lines proves that the reference-point sequence was not used, and homingInvalid stays false
// because nothing is left to complete.
TEST_F(HomeTest, QuickHomeOnTheSimulationZeroesEveryAxisWithoutAnNcLine) {
    StartMill();
    PlaceAxes(3, -2, -1);
    ctl_set_homed(ctx, 0);
    HomingFacts facts;
    when_shown<CDlgRefPt>([](CDlgRefPt& dialog) { click(dialog, CDlgRefPt::kQuickHome); });
    EXPECT_EQ(home_command(nullptr, ctx, facts), 1);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(ctx->HasRunFlags(RUN_HOMED));
    EXPECT_FALSE(facts.homingInvalid);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Position(i), 0, 1e-9) << i;
}

// Home and Check Home send the same kind of sequence and differ in its first argument, 1 for Home
// and 0 for Check Home. homingInvalid is still true when the command returns 1, so a return of 1
// means the sequence was started from here, not that the homing counts as valid.
TEST_F(HomeTest, OtherChoicesRunTheReferencePointSequenceAndMarkTheHomingInvalid) {
    struct Case {
        int button;
        int set, quick;
    } cases[] = {
        {CDlgRefPt::kHome, 1, 0},
        {CDlgRefPt::kCheckHome, 0, 0},
    };
    StartMill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        lines.clear();
        // Check Home can be clicked only on a homed machine, so the flag is set before each case.
        ctl_set_homed(ctx, 1);
        HomingFacts facts;
        when_shown<CDlgRefPt>([&](CDlgRefPt& dialog) { click(dialog, c.button); });
        EXPECT_EQ(home_command(nullptr, ctx, facts), 1);
        EXPECT_TRUE(facts.homingInvalid);
        EXPECT_EQ(lines, ctl_reference_point_lines(c.set, c.quick));
    }
    // Quick Home off the simulation goes through the sequence as well, and the
    // optional fourth choice acts as Home.
    ctx->kind = KIND_STEPPER;
    // Calls the step behind the dialog with the choice number itself. Choice 1 is Quick Home, with
    // both arguments 1; choice 3 gives 1 and 0, the same as Home.
    for (auto [choice, set, quick] : {std::tuple{1, 1, 1}, std::tuple{3, 1, 0}}) {
        lines.clear();
        HomingFacts facts;
        EXPECT_EQ(home_with_choice(ctx, choice, facts), 1);
        EXPECT_EQ(lines, ctl_reference_point_lines(set, quick)) << choice;
    }
    // Puts back the kind that StartMill set up before the fixture is taken down.
    ctx->kind = KIND_SIMULATION;
}

TEST_F(HomeTest, CancelChangesNothing) {
    StartMill();
    ctl_set_homed(ctx, 0);
    HomingFacts facts;
    when_shown<CDlgRefPt>([](CDlgRefPt& dialog) { click(dialog, 2); });
    // Cancel returns 0 before the homing is marked or any line is sent.
    EXPECT_EQ(home_command(nullptr, ctx, facts), 0);
    EXPECT_FALSE(facts.homingInvalid);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_HOMED));
    EXPECT_TRUE(lines.empty());
}

}  // namespace
