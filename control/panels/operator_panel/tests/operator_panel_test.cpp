// The operator panel over the simulated mill: lamps and switches from the
// run flags, Cycle Start / Feed Hold / Stop on the main window, the message
// bar and the run, the override knobs, the locked overrides, the two
// backgrounds, tips and the bar.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <chrono>
#include <thread>

#include "control/kernel/run/run_thread.h"
#include "control/kernel/tests/run_test_support.h"
#include "control/panels/buttons/od_check_box.h"
#include "control/panels/knobs/rotary_knob.h"
#include "control/panels/operator_panel/dlg_panel_ex.h"
#include "control/panels/operator_panel/override_knobs.h"
#include "control/panels/operator_panel/panel_bar.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/panels/run_bar/qt_run_host.h"
#include "control/panels/tests/message_recorder.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

using namespace operator_panel;

// Sets the panel on a simulated mill, with a main frame that records the commands it receives and
// a message bar serving as the run's host. Tests act through clicks, knob values and idle
// refreshes, then read the outcome from the run flags, the overrides, the lamps or
// frame->commands.
class OperatorPanelTest : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        StartMill();
        frame = std::make_unique<panels_testing::CommandRecordingFrame>();
        messageBar = new CDlgMsg(ctx, frame.get());
        messageBar->CreateBar();
        qtHost = std::make_unique<QtRunHost>();
        qtHost->SetBar(messageBar);
        run_set_host(qtHost.get());
        bar = MakeBar(QPointF(1.0, 1.0));
        // Qt reports a child as visible only when its ancestors are shown too, so the tests that
        // ask isVisible() depend on this.
        frame->show();
        messageBar->show();
    }
    void TearDown() override {
        // A test that broke off in the middle of a run leaves it going. It is stopped and waited
        // for here, before the host and the frame it works with are destroyed.
        if (ctx->HasRunFlags(RUN_RUNNING)) {
            messageBar->OnStop();
            WaitForRunEnd();
        }
        // The run code's pointer to the host is cleared before the host goes, and the host goes
        // before the frame, because it was given the message bar made on that frame.
        run_set_host(nullptr);
        qtHost.reset();
        frame.reset();
        RunFixture::TearDown();
    }

    CPanelBarEx* MakeBar(QPointF scale) {
        // The scale is captured by value, so the query stays usable for as long as the bar keeps
        // it.
        auto* made = new CPanelBarEx(frame.get(), ctx, [scale] { return scale; });
        EXPECT_EQ(made->CreateInFrame(), 1);
        return made;
    }
    CDlgPanel* Panel() { return bar->Panel(); }
    CODCheckBox* Button(int id) { return Panel()->Button(id); }
    void IdleRefresh() { ui::send_window_message(bar, ui::UWM_IDLE_REFRESH, 0, 0); }

    // A click as the mouse makes it: press and release on the button.
    void Click(int id, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        CODCheckBox* button = Button(id);
        const QPointF at(3, 3);
        QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          modifiers);
        // sendEvent delivers at once, so the button's handlers have finished when Click returns
        // and a test can check the result on its next line. A disabled widget ignores mouse events
        // sent this way, just as it ignores a real click.
        QApplication::sendEvent(button, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            modifiers);
        QApplication::sendEvent(button, &release);
    }
    template <typename F>
    bool PumpUntil(F done) {
        // Bounded in real time (the run thread's naps move the test clock).
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Each turn does the work of the message loop and of the position display, then sleeps
        // briefly to let the run thread get on. After the deadline done() is asked once more, so a
        // condition met during the last turn still counts.
        while (!done() && std::chrono::steady_clock::now() < end) {
            qtHost->PumpMessages();
            ctl_update_positions(ctx);  // the position display thread's work
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    bool WaitForRunEnd() {
        // Both conditions are needed: the flag going out is not taken as proof that the run thread
        // has let go of its context, which TearDown is about to give up.
        return PumpUntil([&] { return !ctx->HasRunFlags(RUN_RUNNING) && !CRunThread::Instance().Context(); });
    }
    // Flags as a run leaves them; never with a run thread behind them.
    void SetFlags(uint32_t flags) { ctl_replace_run_flags(ctx, flags); }
    // A program that stops at M0 after its first move, paused.
    void RunToProgramPause() {
        // The two moves have different targets so that the position tells what happened: X is 1
        // while paused or after a stop, and 5 only if the run went on past M0.
        Load("G0 X1\nM0\nG0 X5\nM30\n");
        run_program(ctx, &document);
        // A failed ASSERT leaves only this helper, not the test that called it, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(PumpUntil([&] { return messageBar->Paused() && ctx->HasRunFlags(RUN_PAUSED); }))
            << std::hex << ctx->runFlags.load();
    }

    std::unique_ptr<panels_testing::CommandRecordingFrame> frame;
    CDlgMsg* messageBar = nullptr;
    std::unique_ptr<QtRunHost> qtHost;
    // Owned by the frame. A test that needs another scale or start state deletes it and stores a
    // new one here; Qt takes a deleted child off its parent, so the frame does not delete it
    // again.
    CPanelBarEx* bar = nullptr;
};

// Clicks each switch twice: the first click has to flip both flag and lamp, the second has to
// bring them back, whatever the flag was at the start. No command may reach the frame, since these
// switches do not work through the main window.
TEST_F(OperatorPanelTest, SwitchesInvertTheirRunFlagAndLightWhileSet) {
    struct Case {
        int button;
        uint32_t flag;
    };
    const Case cases[] = {
        {IDC_SING_STEP, RUN_SINGLE_STEP}, {IDC_OPT_STOP, RUN_OPTIONAL_STOP}, {IDC_OPT_SKIP, RUN_OPTIONAL_SKIP}};
    for (const Case& c : cases) {
        const bool before = ctx->HasRunFlags(c.flag);
        Click(c.button);
        EXPECT_NE(ctx->HasRunFlags(c.flag), before) << c.button;
        EXPECT_EQ(Button(c.button)->IsLit() != 0, !before) << c.button;
        Click(c.button);
        EXPECT_EQ(ctx->HasRunFlags(c.flag), before) << c.button;
        EXPECT_EQ(Button(c.button)->IsLit() != 0, before) << c.button;
    }
    EXPECT_TRUE(frame->commands.empty());
}

// The table fixes these rules: Cycle Start is lit only while a run is paused, Feed Hold needs the
// hold flag on top of that, and the optional switches are enabled exactly when RUN_RUNNING is
// clear. Single Step stays enabled in each case.
TEST_F(OperatorPanelTest, LampsAndSwitchStatesFollowTheRunFlags) {
    struct Case {
        uint32_t flags;
        bool startLit, holdLit, optionsEnabled;
    };
    const Case cases[] = {
        {0, false, false, true},
        {RUN_RUNNING, false, false, false},
        {RUN_RUNNING | RUN_PAUSED, true, false, false},
        {RUN_RUNNING | RUN_PAUSED | RUN_HOLD_BUTTON, true, true, false},
        {RUN_RUNNING | RUN_HOLD_BUTTON, false, false, false},  // held but not paused
        {RUN_PAUSED | RUN_HOLD_BUTTON, false, false, true},    // no run
    };
    for (const Case& c : cases) {
        SetFlags(c.flags);
        IdleRefresh();
        EXPECT_EQ(Button(IDC_CYCLE_START)->IsLit() != 0, c.startLit) << std::hex << c.flags;
        EXPECT_EQ(Button(IDC_FEED_HOLD)->IsLit() != 0, c.holdLit) << std::hex << c.flags;
        EXPECT_EQ(Button(IDC_OPT_STOP)->isEnabled(), c.optionsEnabled) << std::hex << c.flags;
        EXPECT_EQ(Button(IDC_OPT_SKIP)->isEnabled(), c.optionsEnabled) << std::hex << c.flags;
        EXPECT_TRUE(Button(IDC_SING_STEP)->isEnabled());
    }
    // TearDown takes RUN_RUNNING for a live run and would try to stop it, so tests that set the
    // flag by hand clear it again.
    SetFlags(0);
}

// Checks which command each button sends for a given set of run flags. The third row repeats the
// first straight after a shifted click, to show that Shift counts only for the click it was held
// in. An empty list means that the frame must receive nothing.
TEST_F(OperatorPanelTest, RunButtonsGiveTheirCommandsToTheMainWindow) {
    struct Case {
        const char* what;
        uint32_t flags;
        int button;
        Qt::KeyboardModifiers modifiers;
        std::vector<unsigned> expected;
    };
    const Case cases[] = {
        {"start when idle runs", 0, IDC_CYCLE_START, Qt::NoModifier, {CMD_RUN}},
        {"shift verifies", 0, IDC_CYCLE_START, Qt::ShiftModifier, {CMD_VERIFY}},
        {"shift is not kept", 0, IDC_CYCLE_START, Qt::NoModifier, {CMD_RUN}},
        {"start while running goes to the message bar", RUN_RUNNING, IDC_CYCLE_START, Qt::NoModifier, {}},
        {"hold when idle does nothing", 0, IDC_FEED_HOLD, Qt::NoModifier, {}},
        {"hold during a run", RUN_RUNNING, IDC_FEED_HOLD, Qt::NoModifier, {CMD_FEEDHOLD}},
        {"hold during a verification pauses", RUN_RUNNING | RUN_VERIFY, IDC_FEED_HOLD, Qt::NoModifier, {CMD_PAUSE}},
        {"dry run only updates", 0, IDC_DRY_RUN, Qt::NoModifier, {}},
    };
    for (const Case& c : cases) {
        SetFlags(c.flags);
        // Emptied for each row, so that a command from the row before can neither satisfy nor
        // spoil the comparison.
        frame->commands.clear();
        Button(c.button)->setVisible(true);  // the hidden ones are reached by the same path
        Click(c.button, c.modifiers);
        EXPECT_EQ(frame->commands, c.expected) << c.what;
    }
    SetFlags(0);
}

// The refresh greys the two optional switches, so their clicks are dropped before any handler
// runs, while Single Step still takes its click.
TEST_F(OperatorPanelTest, DuringARunOnlySingleStepSwitches) {
    SetFlags(RUN_RUNNING);
    IdleRefresh();
    Click(IDC_OPT_SKIP);
    Click(IDC_OPT_STOP);
    Click(IDC_SING_STEP);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_OPTIONAL_SKIP | RUN_OPTIONAL_STOP));
    EXPECT_TRUE(ctx->HasRunFlags(RUN_SINGLE_STEP));
    SetFlags(0);
}

// Covers the gap that greying leaves: the flag changes after the last refresh, so the button is
// still enabled and the click arrives. The flag must stay clear all the same, which takes a check
// of the running state at the click itself.
TEST_F(OperatorPanelTest, RunStartedSinceTheLastRefreshStillKeepsTheOptionalSwitches) {
    IdleRefresh();
    SetFlags(RUN_RUNNING);  // the button is still enabled: no refresh came yet
    ASSERT_TRUE(Button(IDC_OPT_SKIP)->isEnabled());
    Click(IDC_OPT_SKIP);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_OPTIONAL_SKIP));
    SetFlags(0);
}

// Resuming must clear RUN_PAUSED by the time the click returns, and without a command to the
// frame, because a second CMD_RUN is not what continues a paused run. X at 5 proves that the block
// after M0 was carried out.
TEST_F(OperatorPanelTest, CycleStartResumesAProgramPauseAndTheRunEnds) {
    ASSERT_NO_FATAL_FAILURE(RunToProgramPause());
    IdleRefresh();
    EXPECT_TRUE(Button(IDC_CYCLE_START)->IsLit());
    Click(IDC_CYCLE_START);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_PAUSED));
    EXPECT_TRUE(frame->commands.empty());
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(run_last_outcome().stopCode, STOP_NORMAL);
    EXPECT_NEAR(At(0), 5.0, 1e-6);
    IdleRefresh();
    EXPECT_FALSE(Button(IDC_CYCLE_START)->IsLit());
}

// The stop code must be set as soon as the click returns, before the run has ended. X still at 1
// shows that the move to 5 was never made.
TEST_F(OperatorPanelTest, StopEndsAPausedRunWithTheOperatorCode) {
    ASSERT_NO_FATAL_FAILURE(RunToProgramPause());
    Click(IDC_ESTOP);
    EXPECT_EQ(ctx->stopCode.load(), STOP_OPERATOR);
    messageBar->RefreshPause();  // the pause's next watch tick sees the stop
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(run_last_outcome().stopCode, STOP_OPERATOR);
    EXPECT_NEAR(At(0), 1.0, 1e-6);
}

// Knobs count in percent and overrides are factors, so 150 becomes 1.5. Values beyond a knob's
// ends are held at the end: 250 on the feed knob gives 2.0, and 10 on the spindle knob gives 0.5.
TEST_F(OperatorPanelTest, KnobsSetTheOverridesWithinTheirRanges) {
    struct Case {
        bool feed;
        int turnedTo;
        double expected;
    };
    const Case cases[] = {
        {true, 150, 1.5},  {true, 0, 0.0},    {true, 250, 2.0},  // stops at 200
        {false, 120, 1.2}, {false, 160, 1.5},                    // stops at 150
        {false, 10, 0.5},                                        // and at 50
    };
    for (const Case& c : cases) {
        // The casts give both branches of the conditional one common pointer type.
        COverrideRotary* knob = c.feed ? static_cast<COverrideRotary*>(Panel()->FeedKnob())
                                       : static_cast<COverrideRotary*>(Panel()->SpindleKnob());
        knob->SetValue(c.turnedTo);
        EXPECT_DOUBLE_EQ(c.feed ? ctx->feedOverride : ctx->spindleOverride, c.expected) << c.turnedTo;
    }
    // The step buttons step the knob.
    Panel()->SpindleKnob()->SetValue(100);
    // One step is 5, so 100 goes to 95 and the override to 0.95. The knob is first set to 100
    // because the last case left it at its low end of 50, where a step down could not show.
    Click(IDC_SSO_DOWN);
    EXPECT_DOUBLE_EQ(ctx->spindleOverride, 0.95);
}

// A refresh may round and limit what the knob shows, but must not write that back. Here 2.5 shows
// as 200 and 0.987 as 99; written back, they would turn the overrides into 2.0 and 0.99.
TEST_F(OperatorPanelTest, ShowingAnOverrideNeverChangesIt) {
    ctl_set_feed_override(ctx, 2.5);       // beyond the knob
    ctl_set_spindle_override(ctx, 0.987);  // not a whole percent
    IdleRefresh();
    EXPECT_EQ(Panel()->FeedKnob()->Value(), 200);
    EXPECT_EQ(Panel()->SpindleKnob()->Value(), 99);
    EXPECT_EQ(Panel()->SpindleKnob()->Edit()->text(), "99");
    EXPECT_DOUBLE_EQ(ctx->feedOverride, 2.5);
    EXPECT_DOUBLE_EQ(ctx->spindleOverride, 0.987);
}

TEST_F(OperatorPanelTest, LockedOverridesKeepTheKnobsGreyAndUnused) {
    // The bar is made anew after the lock and the overrides are set, so the test covers a panel
    // that starts out locked.
    delete bar;
    ctl_set_state_flags(ctx, STATE_SOFT_OVERRIDES_OFF, 1);
    ctl_set_feed_override(ctx, 0.8);
    ctl_set_spindle_override(ctx, 1.1);
    bar = MakeBar(QPointF(1.0, 1.0));
    EXPECT_FALSE(Panel()->FeedKnob()->Enabled());
    EXPECT_FALSE(Panel()->SpindleKnob()->Enabled());
    EXPECT_EQ(Panel()->FeedKnob()->Value(), 80);
    // SetValue does not pass through the greyed control as the mouse would, so this checks that a
    // changed knob value leaves a locked override alone.
    Panel()->FeedKnob()->SetValue(150);
    Panel()->SpindleKnob()->SetValue(60);
    IdleRefresh();
    EXPECT_DOUBLE_EQ(ctx->feedOverride, 0.8);
    EXPECT_DOUBLE_EQ(ctx->spindleOverride, 1.1);
    EXPECT_EQ(Panel()->SpindleKnob()->Value(), 110);  // the refresh shows the override again
    EXPECT_FALSE(Panel()->FeedKnob()->Knob()->isEnabled());

    ctl_set_state_flags(ctx, STATE_SOFT_OVERRIDES_OFF, 0);
    // Unlocking needs no new bar: the next refresh enables the knobs, and 120 then reaches the
    // override as 1.2.
    IdleRefresh();
    EXPECT_TRUE(Panel()->FeedKnob()->Enabled());
    Panel()->FeedKnob()->SetValue(120);
    EXPECT_DOUBLE_EQ(ctx->feedOverride, 1.2);
}

// Only the 1.0 by 1.0 scale uses the background picture. In the last case the vertical factor
// alone differs, which is enough to drop the picture and show the labels.
TEST_F(OperatorPanelTest, ScaleLabelsShowOnlyWithoutTheBackgroundPicture) {
    struct Case {
        QPointF scale;
        int background;
        bool labelsShown;
    };
    const Case cases[] = {{{1.0, 1.0}, kBackgroundEx, false}, {{1.25, 1.25}, 0, true}, {{1.0, 1.25}, 0, true}};
    for (const Case& c : cases) {
        // The old bar goes first, so that the frame does not hold two bars with the same id.
        delete bar;
        bar = MakeBar(c.scale);
        EXPECT_EQ(Panel()->Background(), c.background) << c.scale.y();
        for (int id : {IDC_FEED_PERCENT, IDC_SPINDLE_LOW, IDC_SPINDLE_HIGH, IDC_FEED_HIGH}) {
            auto* label = ui::find_control_as<QLabel>(Panel(), id);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->isVisible(), c.labelsShown) << id;
        }
        auto* caption = ui::find_control_as<QLabel>(Panel(), IDC_CAPTION_SPINDLE);
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), "Spindle Override");
        EXPECT_TRUE(caption->isVisible());
        // Readable on what lies behind it: light on the dark picture, the
        // window's own text colour on the plain face.
        const QColor text = caption->palette().color(QPalette::WindowText);
        if (c.background)
            EXPECT_GT(text.lightness(), 200);
        else
            EXPECT_EQ(text, Panel()->palette().color(QPalette::WindowText));
        EXPECT_FALSE(Button(IDC_PAUSE)->isVisible());
        EXPECT_FALSE(Button(IDC_CYCLE_START)->CurrentImage().isNull());
    }
}

TEST_F(OperatorPanelTest, PlainPanelHasItsOwnPicturesAndNoLabels) {
    // Being a local, this bar is destroyed at the end of the test, before the frame that is its
    // parent, and so it is not deleted twice.
    CPanelBar plain(frame.get(), ctx);
    ASSERT_EQ(plain.CreateInFrame(), 1);
    EXPECT_EQ(plain.Panel()->Background(), kBackground);
    EXPECT_EQ(plain.Panel()->Button(IDC_PAUSE), nullptr);
    EXPECT_EQ(ui::find_control(plain.Panel(), IDC_CAPTION_RUN), nullptr);
    EXPECT_EQ(plain.Panel()->Button(IDC_ESTOP)->size(), QSize(132, 28));
    EXPECT_EQ(plain.windowTitle(), "Operator Panel");
}

TEST_F(OperatorPanelTest, TipsComeFromTheControlNumbers) {
    std::string text;
    EXPECT_EQ(Panel()->GetToolTipText(Panel(), text), 1);
    EXPECT_EQ(text, "Operator Panel\nOperator Panel");
    Panel()->GetToolTipText(Button(IDC_CYCLE_START), text);
    EXPECT_EQ(text, "Starts or Continues running a program\nCycle Start");
    QLabel unnamed(Panel());
    EXPECT_EQ(Panel()->GetToolTipText(&unnamed, text), 1);
    EXPECT_EQ(text, "???");
    const PanelToolTip shown = Panel()->ToolTipFor(Button(IDC_FEED_HOLD));
    EXPECT_EQ(shown.tip, "Feed Hold");
    EXPECT_EQ(shown.prompt, "Holds the feed of the running program");
}

TEST_F(OperatorPanelTest, ContextMenuGivesRunCommandsToTheMainWindow) {
    // The caller owns the menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(Panel()->MakeContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        texts << action->text();
        // Triggering the action runs the callback connected when the menu was built, so the
        // command takes the same path as a choice made by the operator.
        if (action->data().toUInt() == CMD_VERIFY) action->trigger();
    }
    EXPECT_EQ(texts, QStringList({"&Run", "&Verify", "&Pause", "&Feedhold", "&Stop"}));
    EXPECT_EQ(frame->commands, std::vector<unsigned>{CMD_VERIFY});
}

TEST_F(OperatorPanelTest, BarIsDockedUnderItsIdWithItsCaption) {
    EXPECT_EQ(bar->BarId(), kPanelBarId);
    EXPECT_EQ(bar->windowTitle(), "Operator Panel");
    EXPECT_EQ(bar->Child(), Panel());
    EXPECT_TRUE(bar->IsDocked());
    EXPECT_TRUE(Panel()->Initialised());

    // With no context Host deletes the panel and returns 0 before creating a bar, so Panel() stays
    // null.
    CPanelBarEx orphan(frame.get(), nullptr);
    EXPECT_EQ(orphan.CreateInFrame(), 0);
    EXPECT_EQ(orphan.Panel(), nullptr);

    // Not deleted here, because the frame owns the installed bar.
    CPanelBarEx* installed = install_operator_panel(frame.get(), ctx);
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->parent(), frame.get());
    EXPECT_EQ(install_operator_panel(nullptr, ctx), nullptr);
}

}  // namespace
