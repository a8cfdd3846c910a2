// The jog panel over the simulated mill: its settings in [JogSettings],
// keys, arrows and the machine's own jog keys jogging and stopping, the
// limit and the refused jog, and the jog settings dialog.
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

#include "control/kernel/core/controller_ops.h"
#include "control/panels/buttons/jog_btn.h"
#include "control/panels/buttons/od_check_box.h"
#include "control/panels/grid/vs_flex_grid.h"
#include "control/panels/jog/jog_monitor.h"
#include "control/panels/jog_panel/dlg_jog.h"
#include "control/panels/jog_panel/dlg_jog_ex.h"
#include "control/panels/jog_panel/dlg_jog_set.h"
#include "control/panels/jog_panel/jog_bar.h"
#include "control/panels/jog_panel/jog_key_hook.h"
#include "control/panels/jog_panel/jog_settings.h"
#include "control/panels/jog_panel/tests/jog_test_support.h"
#include "platform/profile/profile.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

using jog_test::JogFixture;

TEST(JogSettingsFile, ThreeValuesOrAllDefaults) {
    const std::array<double, 3> fallback{1, 2, 3};
    EXPECT_EQ(parse_three_values("0.5 0.25 4", fallback), (std::array<double, 3>{0.5, 0.25, 4}));
    EXPECT_EQ(parse_three_values("0.5 0.25", fallback), fallback);
    EXPECT_EQ(parse_three_values("", fallback), fallback);
    // %g drops trailing zeros, so 30 stays "30", and turns to an exponent below 0.0001, hence
    // "1e-05".
    EXPECT_EQ(format_three_values({0.001, 30, 1e-5}), "0.001 30 1e-05");
}

// Fixture with an extended panel and a monitor of its own over the simulated machine. Tests that
// measure a jog call Activate, send keys and let Run move the time, so a distance is speed times
// the time run.
class JogPanelTest : public JogFixture {
protected:
    void SetUp() override {
        JogFixture::SetUp();
        // Steps and speeds differ from the built-in defaults, so a test can tell values read from
        // the profile from fallbacks.
        platform::write_private_profile_string("JogSettings", "JogSteps", "0.1 0.2 0.3", profile);
        platform::write_private_profile_string("JogSettings", "JogSpeeds", "6 30 120", profile);
        monitor = std::make_unique<CJogMonitor>();
        MakePanel();
    }
    void TearDown() override {
        // The panel works with the monitor through a plain pointer and must be gone before it.
        panel.reset();
        // The monitor's thread may be sleeping on the test's clock.
        Advance(1000);
        monitor.reset();
        JogFixture::TearDown();
    }
    void MakePanel() {
        panel = std::make_unique<CDlgJogEx>(ctx, profile, nullptr, monitor.get());
        panel->LoadSaveSettings(false);
        panel->show();
    }
    void Activate() {
        // A failed ASSERT leaves just this helper; the calling test runs on.
        ASSERT_EQ(panel->Activate(true), 1);
        // The monitor's thread stops polling: the tests poll it themselves.
        monitor->SetEnabled(ctx, 0);
    }
    // Polls as the 50 ms timer does, `ms` long.
    void Run(uint32_t ms) {
        // The order matters: time first, then the positions that belong to it, then the poll that
        // judges them, and last the messages it may have posted.
        for (uint32_t t = 0; t < ms; t += CDlgJog::kTimerMs) {
            Advance(CDlgJog::kTimerMs);
            ctl_update_positions(ctx);
            panel->OnJogPoll();
            Pump();
        }
    }

    std::unique_ptr<CJogMonitor> monitor;
    std::unique_ptr<CDlgJogEx> panel;
};

TEST_F(JogPanelTest, SettingsComeFromTheProfileAndGoBackWhenThePanelCloses) {
    panel.reset();  // it saves its own settings as it goes
    platform::write_private_profile_string("JogSettings", "StepMode", "1", profile);
    platform::write_private_profile_string("JogSettings", "JogSpeed", "2", profile);
    platform::write_private_profile_string("JogSettings", "JogSteps", "0.002 0.02", profile);  // two: defaults
    MakePanel();
    EXPECT_EQ(panel->StepMode(), 1);
    EXPECT_EQ(panel->SpeedIndex(), 2);
    EXPECT_EQ(panel->Steps(), (std::array<double, 3>{0.001, 0.01, 0.1}));
    // Step mode 1 selects the second step, 0.01, and speed index 2 the third speed, 120. A step
    // mode also clears continuousJog.
    EXPECT_DOUBLE_EQ(ctx->jogStep, 0.01);
    EXPECT_DOUBLE_EQ(ctx->linearFeed, 120);
    EXPECT_EQ(ctx->continuousJog, 0);
    const auto* stepB = ui::find_control_as<QLineEdit>(panel.get(), IDC_JOG_STEP_B_VALUE);
    EXPECT_EQ(stepB->text(), "0.01");
    // The grid's columns follow the step index, so column 1 shows the same value as the field of
    // step B.
    EXPECT_EQ(panel->StepGrid()->GetTextMatrix(0, 1), "0.01");
    EXPECT_EQ(panel->SpeedGrid()->GetTextMatrix(0, 2), "120");
    EXPECT_EQ(panel->StepColumn(), 1);
    EXPECT_EQ(panel->SpeedColumn(), 2);

    panel->SelectStepMode(STEP_CONTINUOUS, false);
    panel->SelectSpeed(0);
    // Destroying the panel is what writes the settings checked below.
    panel.reset();
    const JogSettings saved = load_jog_settings(profile);
    EXPECT_EQ(saved.stepMode, STEP_CONTINUOUS);
    EXPECT_EQ(saved.speedIndex, 0);
    // The panel stores the steps it used, so the incomplete text of two numbers is replaced by the
    // three defaults.
    EXPECT_EQ(platform::get_private_profile_string("JogSettings", "JogSteps", "", profile), "0.001 0.01 0.1");
    EXPECT_EQ(platform::get_private_profile_string("JogSettings", "JogSpeeds", "", profile), "6 30 120");
}

// Machine > Metric while the panel is not jogging: its fields and grids
// show the same steps in millimetres, and back in inches after Inch.
TEST_F(JogPanelTest, ThePanelFollowsTheUnitsWithoutBeingActive) {
    const auto* stepB = ui::find_control_as<QLineEdit>(panel.get(), IDC_JOG_STEP_B_VALUE);
    // Waits in real time for the panel to refresh itself, since nothing here polls it: up to 200
    // rounds of at least 5 ms. It returns the last text seen, so a timeout shows up in the
    // comparison.
    auto waitFor = [&](const char* text) {
        for (int i = 0; i < 200 && stepB->text() != text; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        return stepB->text().toStdString();
    };
    ASSERT_EQ(waitFor("0.2"), "0.2");
    // Guards the point of the test: the refresh must not depend on the jog focus.
    ASSERT_FALSE(panel->IsActive());
    ctl_set_units(ctx, 1);
    // 0.2 in times 25.4 is 5.08 mm.
    EXPECT_EQ(waitFor("5.08"), "5.08");
    EXPECT_EQ(panel->StepGrid()->GetTextMatrix(0, 1), "5.08");
    ctl_set_units(ctx, 0);
    EXPECT_EQ(waitFor("0.2"), "0.2");
    EXPECT_EQ(panel->StepGrid()->GetTextMatrix(0, 1), "0.2");
}

TEST_F(JogPanelTest, ActivationEntersJogModeAndLeavingEndsIt) {
    Activate();
    EXPECT_TRUE(ctx->HasRunFlags(RUN_JOG_MODE));
    EXPECT_TRUE(panel->KeyHook()->Installed());
    EXPECT_TRUE(ui::find_control_as<CODCheckBox>(panel.get(), IDC_JOG_KEYPAD)->IsLit());
    Key(panel.get(), Qt::Key_Escape, true);
    EXPECT_FALSE(panel->IsActive());
    EXPECT_FALSE(ctx->HasRunFlags(RUN_JOG_MODE));
    // A run that starts takes the jog focus away at the next check.
    ASSERT_EQ(panel->Activate(true), 1);
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    // The result tells whether the panel has the jog focus afterwards: 0 for giving it up here,
    // and 0 again below for being refused it during a run.
    EXPECT_EQ(panel->Activate(false), 0);
    EXPECT_EQ(panel->Activate(true), 0);
    ctl_set_run_flags(ctx, RUN_RUNNING, 0);
}

TEST_F(JogPanelTest, HeldArrowKeyJogsContinuouslyUntilReleased) {
    panel->SelectStepMode(STEP_CONTINUOUS, false);
    Activate();
    Key(panel.get(), Qt::Key_Left, true);
    EXPECT_TRUE(Moving());
    Run(500);  // 30 in/min: 0.25 in
    EXPECT_NEAR(Position(0), -0.25, 1e-6);
    Key(panel.get(), Qt::Key_Left, false);
    // A missed stop would show as another 0.25 in of travel.
    Run(500);
    EXPECT_FALSE(Moving());
    EXPECT_NEAR(Position(0), -0.25, 1e-6);
}

TEST_F(JogPanelTest, ArrowKeysInAnOpenMenuChooseInTheMenuAndMoveNothing) {
    panel->SelectStepMode(STEP_CONTINUOUS, false);
    Activate();
    QMenu menu;
    menu.addAction("first");
    menu.addAction("second");
    menu.popup(QPoint(10, 10));
    // The hook lets key presses pass because of this popup; without it the checks below would
    // prove nothing.
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    // Sent to the menu, yet it still runs through the hook, which filters the whole application.
    Key(&menu, Qt::Key_Down, true);
    Run(100);
    EXPECT_FALSE(Moving()) << "the arrow key jogged the machine";
    EXPECT_NE(menu.activeAction(), nullptr) << "the menu never saw the key";
    Key(&menu, Qt::Key_Down, false);
    menu.close();
    EXPECT_TRUE(panel->IsActive());
    Key(panel.get(), Qt::Key_Down, true);
    Run(100);
    EXPECT_TRUE(Moving()) << "without a menu the arrow key jogs";
    Key(panel.get(), Qt::Key_Down, false);
    Run(100);
    EXPECT_FALSE(Moving());
}

TEST_F(JogPanelTest, ArrowButtonJogsWhileHeld) {
    panel->SelectStepMode(STEP_CONTINUOUS, false);
    auto* up = ui::find_control_as<CJogBtn>(panel.get(), 1080);  // Y+
    ASSERT_NE(up, nullptr);
    // Activate is not called first, so the press itself has to bring the focus.
    QTest::mousePress(up, Qt::LeftButton);
    Pump();
    EXPECT_TRUE(panel->IsActive());  // a press takes the jog focus
    Run(1000);
    QTest::mouseRelease(up, Qt::LeftButton);
    Pump();
    Run(200);
    EXPECT_FALSE(Moving());
    // One second at 30 in/min is 0.5 in; the tolerance equals 100 ms of motion.
    EXPECT_NEAR(Position(1), 0.5, 0.05);
    EXPECT_NEAR(Position(0), 0.0, 1e-9);
}

TEST_F(JogPanelTest, KeysWhileMovingOnlyStopOrAbort) {
    panel->SelectStepMode(STEP_CONTINUOUS, false);
    Activate();
    Key(panel.get(), Qt::Key_Up, true);
    Run(200);
    // A second direction stops the motion and starts nothing.
    Key(panel.get(), Qt::Key_Right, true);
    Run(200);
    EXPECT_FALSE(Moving());
    // X never left zero, so the second key was used up by the running jog and not kept for later.
    EXPECT_NEAR(Position(0), 0.0, 1e-9);
    // Both keys are let go so that the next press starts from rest.
    Key(panel.get(), Qt::Key_Right, false);
    Key(panel.get(), Qt::Key_Up, false);

    // Space aborts, also while moving: the drives go off.
    Key(panel.get(), Qt::Key_Down, true);
    Run(100);
    // Space has to meet a running jog; from rest the checks below would hold without an abort.
    ASSERT_TRUE(Moving());
    Key(panel.get(), Qt::Key_Space, true);
    EXPECT_FALSE(Moving());
    // This bit is cleared when the drives go off, which a plain stop does not do.
    EXPECT_EQ(ctx->motionFlags.load() & 0x2, 0);
    Key(panel.get(), Qt::Key_Space, false);
    Key(panel.get(), Qt::Key_Down, false);
}

TEST_F(JogPanelTest, StepModeRepeatStartsOneMoreStepOnceTheLastEnded) {
    panel->SelectStepMode(STEP_B, false);  // 0.2 in
    panel->SelectSpeed(2);                 // 120 in/min: 100 ms a step
    Activate();
    Key(panel.get(), Qt::Key_Right, true);
    // No time has passed since the press, so the axis still moves and jog_stop_or_abort ends the
    // request.
    Key(panel.get(), Qt::Key_Right, true, true);  // too early: the step still runs
    Run(200);
    // The step took 100 of the 200 ms. Exactly one step shows that the early repeat was dropped,
    // not queued.
    EXPECT_NEAR(Position(0), 0.2, 1e-6);
    Key(panel.get(), Qt::Key_Right, true, true);
    Run(200);
    Key(panel.get(), Qt::Key_Right, false);
    // The repeat sent at rest added one more step: 0.2 plus 0.2.
    EXPECT_NEAR(Position(0), 0.4, 1e-6);
}

TEST_F(JogPanelTest, TrippedLimitAbortsTheJogAndBlocksThatDirection) {
    panel->SelectStepMode(STEP_CONTINUOUS, false);
    panel->SelectSpeed(2);  // 2 in/s
    Activate();
    Key(panel.get(), Qt::Key_Right, true);
    // At 2 in/s the switch is reached after about 500 ms, so half of the run is left for a jog
    // that fails to end.
    Run(1000);  // past the switch at 1 in
    EXPECT_FALSE(Moving());
    // Bit 0 of the mask stands for X.
    EXPECT_NE(ctx->limitMask.load() & 1, 0);
    EXPECT_EQ(ctx->motionFlags.load() & 0x2, 0);  // aborted, not stopped
    const double stopped = Position(0);
    // Allows 0.2 in beyond the switch, which is 100 ms or two polls at this speed.
    EXPECT_LT(stopped, 1.2);
    Key(panel.get(), Qt::Key_Right, false);
    // Toward the switch nothing moves; away from it the jog goes.
    Key(panel.get(), Qt::Key_Right, true);
    EXPECT_FALSE(Moving());
    Key(panel.get(), Qt::Key_Right, false);
    // The limit filter takes the direction into account, so X toward minus is left in the jog
    // although its switch is still tripped.
    Key(panel.get(), Qt::Key_Left, true);
    EXPECT_TRUE(Moving());
    Key(panel.get(), Qt::Key_Left, false);
}

TEST_F(JogPanelTest, RefusedJogLeavesThePanelIdle) {
    // Only the jog entry of the copied table is changed, so activation and polling still reach the
    // simulated machine.
    ControllerOps refusing = *ctx->ops;
    refusing.ops_jog = [](ControlContext*, uint8_t, uint8_t) { return 0; };
    const ControllerOps* original = ctx->ops;
    ctx->ops = &refusing;
    Activate();
    // Position 5 is X toward plus. The 1 is the refusal that jog_start hands back.
    EXPECT_EQ(panel->StartJog(5), 1);
    EXPECT_FALSE(panel->Moving());
    // The context must not keep pointing at the local table once the test ends.
    ctx->ops = original;
    EXPECT_EQ(panel->StartJog(5), 0);  // the next key tries again
    EXPECT_TRUE(panel->Moving());
    // Ends the jog just started, so that teardown does not begin with an axis moving.
    panel->StartJog(kJogStopPosition);
}

TEST_F(JogPanelTest, HandWheelStyleLetsKeysPassAndHidesTheButtons) {
    ctx->optionFlags |= 0x4;  // a hand wheel is attached
    panel->SelectJogStyle(JOG_STYLE_WHEEL);
    // Bit 0x8 follows the style: set for the wheel, cleared again when the keypad returns.
    EXPECT_NE(ctx->optionFlags.load() & 0x8, 0);
    EXPECT_FALSE(ui::find_control(panel.get(), 1075)->isVisible());
    EXPECT_FALSE(panel->StepGrid()->isVisible());
    Activate();
    // The panel is active here, so it is the style and not a missing focus that keeps the axis
    // still.
    Key(panel.get(), Qt::Key_Right, true);
    EXPECT_FALSE(Moving());
    Key(panel.get(), Qt::Key_Right, false);
    // KeyPad toggles the style back on a machine with a wheel.
    ui::post_window_message(panel.get(), ui::WM_COMMAND, ui::make_wparam(IDC_JOG_KEYPAD, 0), 0);
    // The command was posted, not called, so it takes effect when the messages are handled.
    Pump();
    EXPECT_EQ(panel->JogStyle(), JOG_STYLE_KEYPAD);
    EXPECT_EQ(ctx->optionFlags.load() & 0x8, 0);
    EXPECT_TRUE(ui::find_control(panel.get(), 1075)->isVisible());
}

TEST_F(JogPanelTest, StepAndSpeedChangesAreRefusedInARunButNotInAPermittedPause) {
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    panel->SelectSpeed(0);
    panel->SelectStepMode(STEP_A, false);
    // Speed 1 and the continuous mode are the defaults; both calls above were ignored.
    EXPECT_EQ(panel->SpeedIndex(), 1);
    EXPECT_EQ(panel->StepMode(), STEP_CONTINUOUS);
    // The run flag stays set. It takes the pause together with the capability below to allow the
    // changes.
    ctl_set_run_flags(ctx, RUN_PAUSED, 1);
    ctx->capabilities |= CAP_JOG_IN_PAUSE;
    panel->SelectSpeed(0);
    panel->SelectStepMode(STEP_A, false);
    EXPECT_EQ(panel->SpeedIndex(), 0);
    EXPECT_EQ(panel->StepMode(), STEP_A);
    // Both flags are cleared so that the panel is not torn down in the middle of a run.
    ctl_set_run_flags(ctx, RUN_RUNNING | RUN_PAUSED, 0);
}

TEST_F(JogPanelTest, LettersAndKeypadFunctionKeysChooseStepsAndSpeeds) {
    Activate();
    Key(panel.get(), Qt::Key_A, true);
    Key(panel.get(), Qt::Key_A, false);
    Key(panel.get(), Qt::Key_F, true);
    Key(panel.get(), Qt::Key_F, false);
    EXPECT_EQ(panel->StepMode(), STEP_A);
    EXPECT_EQ(panel->SpeedIndex(), 2);
    // Steps back from speed 2 to speed 1.
    Key(panel.get(), Qt::Key_Asterisk, true, false, Qt::KeypadModifier);  // previous speed
    // Going back from step A, the first mode, wraps round to the last one, continuous.
    Key(panel.get(), Qt::Key_Slash, true, false, Qt::KeypadModifier);     // previous step: continuous
    EXPECT_EQ(panel->SpeedIndex(), 1);
    EXPECT_EQ(panel->StepMode(), STEP_CONTINUOUS);
    EXPECT_EQ(ctx->continuousJog, 1);
    // Keypad 5 ("Clear" without NumLock) is the stop key and moves nothing.
    Key(panel.get(), Qt::Key_Clear, true, false, Qt::KeypadModifier);
    // The stop position must not be taken for a direction when nothing is moving.
    EXPECT_FALSE(Moving());
}

// The machine's own jog keys arrive through the monitor, timed by its clock.
TEST_F(JogPanelTest, MachineJogKeyStepsOnPressAndEveryRepeatThenStops) {
    // The simulated input word: bit n is down while the machine key of position n is held, and
    // higher bits are function keys.
    uint32_t word = 0;
    monitor->SetWordSource([&word] { return word; });
    panel->SelectStepMode(STEP_A, false);  // 0.1 in at 120 in/min: 50 ms
    panel->SelectSpeed(2);
    Activate();
    // Does the work of the monitor's thread and of the panel's timer in one loop. Inputs are read
    // before the clock moves, so a key set just before the call is seen at its very start.
    auto tick = [&](uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += CJogMonitor::kPollMs) {
            monitor->PollInputs();
            Advance(CJogMonitor::kPollMs);
            ctl_update_positions(ctx);
            panel->OnJogPoll();
            Pump();
        }
    };
    word = 1u << 5;  // position 5: X+
    tick(1000);      // the press and six or seven repeats
    word = 0;
    // Lets the last step finish and gives a wrong extra repeat time to show.
    tick(200);
    const double x = Position(0);
    // The press and six or seven repeats make seven or eight steps of 0.1 in. Both counts pass,
    // because the last repeat falls close to the end of the second.
    EXPECT_TRUE(std::abs(x - 0.7) < 1e-6 || std::abs(x - 0.8) < 1e-6) << x;
    EXPECT_FALSE(Moving());

    // Continuous: repeats change nothing, the release stops.
    panel->SelectStepMode(STEP_CONTINUOUS, false);
    word = 1u << 3;  // X-
    tick(500);
    EXPECT_TRUE(Moving());
    word = 0;
    tick(100);
    EXPECT_FALSE(Moving());
    // 500 ms at 2 in/s is 1.0 in, measured from where the steps ended.
    EXPECT_NEAR(Position(0), x - 1.0, 0.05);

    // A function key acts on its press only.
    word = 1u << 18;  // jog speed 1
    tick(20);
    word = 0;
    tick(20);
    // The key for speed 1 selects index 0, as the panel counts its speeds from zero.
    EXPECT_EQ(panel->SpeedIndex(), 0);
}

TEST_F(JogPanelTest, ContinuousMachineJogStopsWhenNoJogKeyIsDownAfterALostRelease) {
    uint32_t word = 0;
    monitor->SetWordSource([&word] { return word; });
    panel->SelectStepMode(STEP_CONTINUOUS, false);
    Activate();
    word = 1u << 7;
    // Puts the press straight into the queue. The monitor's own polling is off after Activate, so
    // clearing the word later produces no release.
    monitor->PushAction(JOG_PRESS, 7);
    Run(100);
    EXPECT_TRUE(Moving());
    // The panel is now watching that some jog key stays down, which is its way to stop without a
    // release.
    EXPECT_TRUE(panel->ContinuousCheck());
    word = 0;  // let go, but no release reaches the queue
    // One poll period is enough to notice that no key is down.
    Run(50);
    EXPECT_FALSE(Moving());
}

TEST_F(JogPanelTest, BarActivatesAndItsSettingsCommandStoresTheValues) {
    QMainWindow frame;
    // A second panel beside the fixture's, on the same context, profile and monitor.
    CJogBarEx bar(&frame, ctx, profile, monitor.get());
    ASSERT_EQ(bar.CreateInFrame(), 1);
    frame.show();
    const auto commands = jog_bar_commands(&bar);
    // An ASSERT, because the entries are indexed right after it.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].first, unsigned(ID_ACTIVATE_JOG));
    commands[0].second();
    EXPECT_TRUE(bar.GetPanel()->IsActive());

    const int result = run_jog_settings_dialog(bar.GetPanel(), [](CDlgJogSet& dialog) {
        dialog.show();
        // The field accepts an expression: 2*5 is stored as 10.
        dialog.Edit(IDC_JOGSET_SLOW)->setText("2*5");
        dialog.Edit(IDC_JOGSET_STEP_C)->setText("9");  // over the largest step: 0.5
        dialog.accept();
        return dialog.result();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(platform::get_private_profile_string("JogSettings", "JogSpeeds", "", profile), "10 30 120");
    // The 9 was cut down to the largest step, 0.5; the two steps left alone keep their values.
    EXPECT_EQ(platform::get_private_profile_string("JogSettings", "JogSteps", "", profile), "0.1 0.2 0.5");
    // The open panel has taken over the new speed without being activated again.
    EXPECT_DOUBLE_EQ(bar.GetPanel()->Speeds()[0], 10);
    bar.GetPanel()->Activate(false);
}

TEST(JogSettingsDialog, CentresOverAPanelAtTheScreensEdgeButStaysOnTheScreen) {
    auto ctx = std::make_unique<ControlContext>();
    QWidget owner;  // a floating jog panel pushed against the right edge
    const QRect screen = owner.screen()->availableGeometry();
    // The panel is 150 wide and touches the right edge, so a wider dialog centred over it would
    // reach past the screen and has to be moved left.
    owner.setGeometry(screen.right() - 150, screen.top() + 100, 150, 300);
    owner.show();
    CDlgJogSet dialog(ctx.get(), {2, 30, 100}, {0.001, 0.01, 0.1}, 0.5, &owner);
    dialog.show();
    EXPECT_TRUE(screen.contains(dialog.frameGeometry())) << "the dialog reaches past the screen's edge";
    // The correction is sideways only; the height needs none, as the panel sits well inside the
    // screen there.
    EXPECT_EQ(dialog.frameGeometry().center().y(), owner.frameGeometry().center().y()) << "still centred in height";
}

TEST(JogSettingsDialog, FourthAxisCopiesFollowTheTypedValues) {
    auto ctx = std::make_unique<ControlContext>();
    // The fourth axis is what the copies are for.
    ctx->axisCount = 4;
    ctx->minFeed = 0.1;
    ctx->maxFeed = 600;
    ctx->minDist = 0.00025;
    CDlgJogSet4Ax dialog(ctx.get(), {2, 30, 100}, {0.001, 0.01, 0.1}, 0.5);
    dialog.show();
    // The copies are 25 times the typed value here: speed 2 gives 50.00 with two decimals, and
    // step 0.01 gives 0.250 with three.
    EXPECT_EQ(dialog.CopyText(IDC_JOGSET_SLOW), "50.00");
    EXPECT_EQ(dialog.CopyText(IDC_JOGSET_STEP_B), "0.250");
    // Changing the text is enough; the copy follows without OK being pressed: 4 times 25 is 100.
    dialog.Edit(IDC_JOGSET_SLOW)->setText("4");
    EXPECT_EQ(dialog.CopyText(IDC_JOGSET_SLOW), "100.00");
}

}  // namespace
