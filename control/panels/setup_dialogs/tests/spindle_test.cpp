// The spindle dialog on the simulated mill: the scroll step by speed range,
// typed speeds clamped to the machine's range, the 0 % override notice and
// its return within a second, disable switching the spindle off first,
// reverse only on a reversible spindle, the fault reset's message, and Enter
// in the speed field and elsewhere.
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "control/panels/setup_dialogs/dlg_spindle.h"
#include "control/panels/setup_dialogs/tests/setup_fixture.h"

namespace {

using namespace setup_testing;

// Drives the spindle dialog on simulated mills whose configuration sets the speed range and a
// starting speed 500 above the minimum. Each test starts the mill, registers a callback that works
// the controls while the dialog is open, and then calls spindle_dialog, which returns once the
// callback has closed it. Results are read from the controller context, which the dialog changes
// while still open, and from the controls themselves. Override, capabilities and machine kind are
// set on the context before the dialog opens, because they decide which controls it shows.
std::string mill_with_spindle(int minimum, int maximum) {
    return std::string(control_test::kThreeAxisMill) + "[Spindle]\nMinSpindleSpeed=" + std::to_string(minimum) +
           "\nMaxSpindleSpeed=" + std::to_string(maximum) + "\nSpeed=" + std::to_string(minimum + 500) + "\n";
}

QScrollBar* scroll(QWidget& d) { return ui::find_control_as<QScrollBar>(&d, CDlgSpindle::kScroll); }

class SpindleTest : public SetupFixture {
protected:
    // One scroll line right, then one left, from the speed minimum + 500.
    void CheckScrollLines(int minimum, int maximum, int step, double afterRight, double afterLeft) {
        StartMill(mill_with_spindle(minimum, maximum));
        when_shown<CDlgSpindle>([&](CDlgSpindle& dialog) {
            EXPECT_EQ(dialog.step, step);
            // One line moves 25 times the step: with step 10 the speed goes from 500 to 750, with
            // step 1 from 600 to 625.
            scroll(dialog)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            EXPECT_DOUBLE_EQ(ctx->spindleSpeed, afterRight);
            EXPECT_EQ(text_of(dialog, CDlgSpindle::kSpeedEdit), std::to_string(static_cast<int>(afterRight)));
            scroll(dialog)->triggerAction(QAbstractSlider::SliderSingleStepSub);
            EXPECT_DOUBLE_EQ(ctx->spindleSpeed, afterLeft);
            click(dialog, CDlgSpindle::kDone);
        });
        spindle_dialog(ctx);
    }
};

// Range 5400 gives step 10, and the start speed is 0 + 500.
TEST_F(SpindleTest, ALineMovesTwoHundredFiftyOnAWideRange) { CheckScrollLines(0, 5400, 10, 750, 500); }
// Range 1000 - 100 = 900 gives step 1, and the start speed is 100 + 500.
TEST_F(SpindleTest, ALineMovesTwentyFiveBelowAThousandRange) { CheckScrollLines(100, 1000, 1, 625, 600); }

TEST_F(SpindleTest, TypedSpeedsAreClampedAndNonsenseKeepsTheSpeed) {
    StartMill(mill_with_spindle(100, 3000));
    // The rows run in order on one open dialog, and the last depends on the one before it: "abc"
    // must leave the 1500 just set.
    struct Case {
        const char* typed;
        double speed;
    } cases[] = {{"99999", 3000}, {"20", 100}, {"1500", 1500}, {"abc", 1500}};
    when_shown<CDlgSpindle>([&](CDlgSpindle& dialog) {
        for (const Case& c : cases) {
            type_into(dialog, CDlgSpindle::kSpeedEdit, c.typed);
            dialog.ApplySpeed();
            EXPECT_DOUBLE_EQ(ctx->spindleSpeed, c.speed) << c.typed;
        }
        // The field has also dropped "abc" and shows the speed in force again.
        EXPECT_EQ(text_of(dialog, CDlgSpindle::kSpeedEdit), "1500");
        type_into(dialog, CDlgSpindle::kSpeedEdit, "99999");
        click(dialog, CDlgSpindle::kDone);  // Done applies the field first
    });
    spindle_dialog(ctx);
    // Read after the dialog has closed, so the 99999 typed last was applied, and clamped to 3000,
    // on the way out.
    EXPECT_DOUBLE_EQ(ctx->spindleSpeed, 3000);
}

// Enter is the dialog's OK: in the speed field it sends the typed speed and
// selects it for the next entry, keeping the dialog open; elsewhere it ends
// the dialog.
TEST_F(SpindleTest, EnterSendsTheSpeedInItsFieldAndEndsTheDialogElsewhere) {
    StartMill(mill_with_spindle(100, 3000));
    when_shown<CDlgSpindle>([&](CDlgSpindle& dialog) {
        // Which control has the keys decides, and only an active window gives them.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* edit = ui::find_control_as<QLineEdit>(&dialog, CDlgSpindle::kSpeedEdit);
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        edit->setText("99999");
        // The main Return key is used here and the keypad Enter key below, so both are covered.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(ctx->spindleSpeed, 3000);
        EXPECT_TRUE(dialog.isVisible());
        // The selected text is the clamped speed, not the typed 99999, and the next digits typed
        // will replace it.
        EXPECT_EQ(ui::std_text(edit->selectedText()), "3000");
        // Focus moves to a button that is not the OK button, so Enter must end the dialog from
        // there too.
        QWidget* off = ui::find_control(&dialog, CDlgSpindle::kOff);
        off->setFocus();
        ASSERT_TRUE(off->hasFocus());
        QTest::keyClick(off, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(spindle_dialog(ctx), QDialog::Accepted);
}

TEST_F(SpindleTest, ZeroOverrideHidesTheSpeedControlsUntilItChanges) {
    StartMill(mill_with_spindle(0, 5400));
    // Set before the dialog opens, so the first checks cover its opening state and not a later
    // refresh.
    ctl_set_spindle_override(ctx, 0);
    when_shown<CDlgSpindle>([&](CDlgSpindle& dialog) {
        EXPECT_TRUE(ui::find_control(&dialog, CDlgSpindle::kSpeedEdit)->isHidden());
        EXPECT_TRUE(scroll(dialog)->isHidden());
        EXPECT_FALSE(ui::find_control(&dialog, CDlgSpindle::kNotice)->isHidden());
        EXPECT_TRUE(ui::find_control(&dialog, CDlgSpindle::kResetOverride)->isEnabled());
        ctl_set_spindle_override(ctx, 0.5);  // from elsewhere (the knob)
        // qWait keeps the event loop running, so the dialog's refresh can happen; the extra 200 ms
        // leaves room for a late timer.
        QTest::qWait(CDlgSpindle::kRefreshMs + 200);
        EXPECT_FALSE(ui::find_control(&dialog, CDlgSpindle::kSpeedEdit)->isHidden());
        EXPECT_TRUE(ui::find_control(&dialog, CDlgSpindle::kNotice)->isHidden());
        click(dialog, CDlgSpindle::kResetOverride);
        EXPECT_DOUBLE_EQ(ctx->spindleOverride, 1.0);
        // At 100 % there is nothing left to reset, so the button that was enabled at 0 is
        // disabled.
        EXPECT_FALSE(ui::find_control(&dialog, CDlgSpindle::kResetOverride)->isEnabled());
        click(dialog, CDlgSpindle::kDone);
    });
    spindle_dialog(ctx);
}

TEST_F(SpindleTest, DisableSwitchesARunningSpindleOffFirst) {
    StartMill(mill_with_spindle(0, 5400));
    when_shown<CDlgSpindle>([&](CDlgSpindle& dialog) {
        click(dialog, CDlgSpindle::kOn);
        // Confirms that the output is on first; otherwise finding it off after Disable would prove
        // nothing.
        EXPECT_TRUE(ctl_output_is_on(ctx, 0));
        click(dialog, CDlgSpindle::kDisable);
        EXPECT_FALSE(ctl_output_is_on(ctx, 0));
        EXPECT_TRUE(ctx->HasRunFlags(RUN_SPINDLE_DISABLED));
        EXPECT_FALSE(ui::find_control(&dialog, CDlgSpindle::kOn)->isEnabled());
        // The same button toggles: the second click clears the flag and makes On usable again.
        click(dialog, CDlgSpindle::kDisable);
        EXPECT_FALSE(ctx->HasRunFlags(RUN_SPINDLE_DISABLED));
        EXPECT_TRUE(ui::find_control(&dialog, CDlgSpindle::kOn)->isEnabled());
        click(dialog, CDlgSpindle::kDone);
    });
    spindle_dialog(ctx);
}

TEST_F(SpindleTest, ReverseOnlyOnAReversibleSpindle) {
    StartMill(mill_with_spindle(0, 5400));
    for (const bool reversible : {false, true}) {
        // Bit 0x8 is the one that shows the reverse button. It is set before each dialog opens,
        // and both dialogs run on the same started mill.
        ctx->capabilities = reversible ? 0x8u : 0u;
        when_shown<CDlgSpindle>([&](CDlgSpindle& dialog) {
            EXPECT_EQ(ui::find_control(&dialog, CDlgSpindle::kReverse)->isHidden(), !reversible);
            click(dialog, CDlgSpindle::kDone);
        });
        spindle_dialog(ctx);
    }
}

TEST_F(SpindleTest, FaultResetWithoutAFaultSaysSo) {
    StartMill(mill_with_spindle(0, 5400));
    // Changed only after the mill has started, so start-up still runs as a simulation.
    ctx->kind = KIND_NEXTMOVE;
    // The two hooks are set apart: canReset makes the button available, while isFaulted returning
    // false leads to the message instead of a reset.
    spindle_fault_reset().canReset = [](ControlContext*) { return true; };
    spindle_fault_reset().isFaulted = [](ControlContext*) { return false; };
    when_shown<CDlgSpindle>([&](CDlgSpindle& dialog) {
        EXPECT_FALSE(ui::find_control(&dialog, CDlgSpindle::kResetFault)->isHidden());
        click(dialog, CDlgSpindle::kResetFault);
        click(dialog, CDlgSpindle::kDone);
    });
    spindle_dialog(ctx);
    // The hooks live outside the fixture and would stay in place for later tests, so they are
    // cleared here, and the machine kind is put back before teardown.
    spindle_fault_reset() = {};
    ctx->kind = KIND_SIMULATION;
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, "Spindle is not currently faulted.");
}

}  // namespace
