// The modal jog dialogs over the simulated mill: continuous jogs while a
// key or button is held, no diagonals, the limit and the refused jog, and
// the resume dialog that steps each axis exactly back to its position.
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "control/kernel/core/controller_ops.h"
#include "control/panels/buttons/jog_btn.h"
#include "control/panels/jog/jog_monitor.h"
#include "control/panels/jog_panel/dlg_jog.h"
#include "control/panels/jog_panel/dlg_jog_modal.h"
#include "control/panels/jog_panel/tests/jog_test_support.h"
#include "platform/profile/profile.h"
#include "ui/controls/control_id.h"

namespace {

// Fixture with a loaded panel and, once Open is called, a modal dialog working on the same
// context. The tests move time and poll by hand, so distances follow exactly from speed and time.
class JogModalTest : public jog_test::JogFixture {
protected:
    void SetUp() override {
        JogFixture::SetUp();
        // Must be written before the panel loads its settings below.
        platform::write_private_profile_string("JogSettings", "JogSpeeds", "6 30 120", profile);
        panel = std::make_unique<CDlgJog>(ctx, profile, nullptr, &monitor);
        panel->LoadSaveSettings(false);
        // Set after the panel has loaded, because loading puts the panel's own feed and step into
        // the context. These two values match none of the panel's, so a test can tell that closing
        // a dialog brought them back.
        ctx->linearFeed = 17;
        ctx->jogStep = 0.125;
    }
    void TearDown() override {
        // The dialog was given a plain pointer to the panel, so it goes first.
        dialog.reset();
        panel.reset();
        JogFixture::TearDown();
    }
    // The cast at the end fits the two dialog types named here; another type would be given a
    // CDlgJogModalBase object.
    template <class Dialog = CDlgJogModalBase>
    Dialog* Open() {
        if constexpr (std::is_same_v<Dialog, CDlgJogModal>)
            dialog = std::make_unique<CDlgJogModal>(nullptr, ctx, panel.get());
        else
            dialog = std::make_unique<CDlgJogModalBase>(288, nullptr, ctx, panel.get());
        dialog->show();
        Pump();
        return static_cast<Dialog*>(dialog.get());
    }
    // Moves the clock on by one timer period, brings the simulated positions up to it and then
    // polls, so that each poll judges current positions. `ms` is rounded up to whole periods.
    void Run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += CDlgJogModalBase::kTimerMs) {
            Advance(CDlgJogModalBase::kTimerMs);
            ctl_update_positions(ctx);
            dialog->OnJogPoll();
            Pump();
        }
    }

    CJogMonitor monitor;
    std::unique_ptr<CDlgJog> panel;
    std::unique_ptr<CDlgJogModalBase> dialog;
};

TEST_F(JogModalTest, HeldKeyJogsUntilReleasedAndDiagonalsDoNothing) {
    Open();
    EXPECT_EQ(CDlgJogModalBase::Current(), dialog.get());
    EXPECT_DOUBLE_EQ(ctx->linearFeed, 30);  // the panel's speed
    Key(dialog.get(), Qt::Key_Home, true);  // up-left: X and Y
    EXPECT_FALSE(Moving());
    Key(dialog.get(), Qt::Key_Home, false);

    Key(dialog.get(), Qt::Key_Left, true);
    Run(300);
    Key(dialog.get(), Qt::Key_Left, true, true);  // auto-repeat restarts nothing
    Run(200);
    EXPECT_TRUE(Moving());
    Key(dialog.get(), Qt::Key_Left, false);
    Run(200);
    EXPECT_FALSE(Moving());
    // 30 in/min is 0.5 in/s; 300 ms and 200 ms together give 0.25 in, toward minus.
    EXPECT_NEAR(Position(0), -0.25, 1e-6);
    EXPECT_EQ(ctx->continuousJog, 1);
}

TEST_F(JogModalTest, ReleasingASpeedLetterStopsAndCloseRestoresTheContext) {
    Open();
    // The button stays down until after the letter is released, so the stop seen below comes from
    // the letter's key-up alone.
    QTest::mousePress(dialog->Arrow(IDC_MODAL_Z_PLUS), Qt::LeftButton);
    Pump();
    Run(200);
    EXPECT_TRUE(Moving());
    Key(dialog.get(), Qt::Key_F, true);
    EXPECT_EQ(dialog->SpeedIndex(), 2);
    EXPECT_DOUBLE_EQ(ctx->linearFeed, 120);
    Key(dialog.get(), Qt::Key_F, false);
    EXPECT_FALSE(Moving());
    QTest::mouseRelease(dialog->Arrow(IDC_MODAL_Z_PLUS), Qt::LeftButton);
    Pump();
    // 200 ms at 0.5 in/s is about 0.1 in; the bound only asks that Z really moved.
    EXPECT_GT(Position(2), 0.05);
    dialog->reject();
    EXPECT_EQ(CDlgJogModalBase::Current(), nullptr);
    EXPECT_EQ(panel->SpeedIndex(), 2);      // the panel shows the dialog's speed
    EXPECT_DOUBLE_EQ(ctx->linearFeed, 17);  // the machine has its own back
    EXPECT_DOUBLE_EQ(ctx->jogStep, 0.125);
    EXPECT_EQ(ctx->continuousJog, 1);       // the panel's continuous mode
    Key(dialog.get(), Qt::Key_Left, true);  // the hook is gone
    EXPECT_FALSE(Moving());
}

TEST_F(JogModalTest, LimitAbortsAndARefusedJogStaysIdle) {
    Open();
    // 120 in/min is 2 in/s: the X switch at 1 in is reached after about 500 ms, half of the run
    // below.
    dialog->SelectSpeed(2);
    Key(dialog.get(), Qt::Key_Right, true);
    Run(1000);
    EXPECT_FALSE(Moving());
    // An abort turns the drives off and clears this bit, which tells it from a plain stop.
    EXPECT_EQ(ctx->motionFlags.load() & 0x2, 0);
    // Leaves 0.3 in past the switch, 150 ms at this speed, for the poll to notice the limit.
    EXPECT_LT(Position(0), 1.3);
    Key(dialog.get(), Qt::Key_Right, false);

    // A copy of the back-end's table with just the jog entry replaced; its 0 makes jog_start
    // return 1.
    ControllerOps refusing = *ctx->ops;
    refusing.ops_jog = [](ControlContext*, uint8_t, uint8_t) { return 0; };
    const ControllerOps* original = ctx->ops;
    ctx->ops = &refusing;
    EXPECT_EQ(dialog->StartJog(3), 1);
    EXPECT_FALSE(dialog->Moving());
    // Must be put back before `refusing` goes out of scope, or the context would point at a dead
    // table during teardown.
    ctx->ops = original;
}

TEST_F(JogModalTest, ResumeDialogStepsExactlyBackAndThenAllowsContinue) {
    const int result = run_resume_dialog(ctx, {0.5, -0.25, 0, 0}, panel.get(), nullptr, [&](CDlgJogModal& d) {
        d.show();
        Pump();
        auto* ok = ui::find_control_as<QPushButton>(&d, 1);
        // The low byte holds the axes to jog toward plus, the high byte those toward minus: X is
        // bit 0, Y is bit 1 shifted up by eight.
        EXPECT_EQ(d.OutOfPosition(), 0x0001 | 0x0200);  // X positive, Y negative
        EXPECT_FALSE(ok->isEnabled());
        d.accept();  // refused while out of position
        EXPECT_TRUE(d.isVisible());

        auto hold = [&](int key) {
            Key(&d, key, true);
            // Three seconds with the key held, longer than the move takes, so a jog that did not
            // end on the resume position would overshoot it.
            for (int i = 0; i < 30; ++i) {
                Advance(100);
                ctl_update_positions(ctx);
                d.OnJogPoll();
            }
            Key(&d, key, false);
        };
        hold(Qt::Key_Right);  // a step that ends on the resume position
        // Compared without a tolerance of its own: the step has to land on the position, not near
        // it.
        EXPECT_DOUBLE_EQ(Position(0), 0.5);
        EXPECT_EQ(ctx->continuousJog, 0);
        hold(Qt::Key_Down);
        EXPECT_DOUBLE_EQ(Position(1), -0.25);
        // Brings the button and the out-of-position bits up to date after the last move.
        d.CheckPosition();
        EXPECT_EQ(d.OutOfPosition(), 0);
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_TRUE(ok->isDefault());
        d.accept();
        return d.result();
    });
    EXPECT_EQ(result, 1);
    EXPECT_DOUBLE_EQ(ctx->jogStep, 0.125);
    EXPECT_DOUBLE_EQ(ctx->linearFeed, 17);
}

}  // namespace
