// The run start dialog and the run start over the simulated mill: the list
// of open programs, the start input (input 32) confirming the dialog, the
// settings buttons, and what a run or verification starts with.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "control/kernel/tests/run_test_support.h"
#include "control/panels/run_dialogs/dlg_run_set.h"
#include "control/panels/run_dialogs/dlg_run_start.h"
#include "control/panels/run_dialogs/run_start_command.h"
#include "control/panels/run_dialogs/tests/modal_driver.h"
#include "control/panels/tests/message_recorder.h"
#include "control/services/security/command_access_table.h"
#include "control/services/testing/recording_presenter.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"

namespace {

using run_dialogs_testing::when_shown;

// Upper limit in milliseconds for waits that end as soon as their condition holds, so a passing
// test rarely spends it.
constexpr int kBound = 3000;

// What run control saw when the run started.
class StartRecordingHost : public HeadlessRunHost {
public:
    void PauseAtStart(ControlContext* ctx) override {
        started = true;
        startLine = ctx->startLine;
        verify = ctx->HasRunFlags(RUN_VERIFY);
        x = ctx->axes[0].position;
    }
    bool started = false;
    // The -1 here and in x matches no value a test expects, so a host that was never called cannot
    // pass by accident.
    int32_t startLine = -1;
    bool verify = false;
    double x = -1;
};

QAbstractButton* button(QWidget& dialog, int id) { return ui::find_control_as<QAbstractButton>(&dialog, id); }
QComboBox* list(QWidget& dialog) { return ui::find_control_as<QComboBox>(&dialog, CDlgRunStart::kProgramListId); }
QLineEdit* line(QWidget& dialog) { return ui::find_control_as<QLineEdit>(&dialog, CDlgRunStart::kStartLineId); }

// Puts the recording host in place of the base fixture's host for the length of one test and
// supplies the request that the run start tests share.
class RunStartTest : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        run_set_host(&recorder);
    }
    void TearDown() override {
        // The run has to be idle before the host is swapped back, since a run still going could
        // call a recorder that is about to be destroyed.
        if (ctx != nullptr) run_wait_idle(ctx);
        run_set_host(&host);
        RunFixture::TearDown();
    }
    // A normal run is refused on an unhomed machine, so tests that are not about homing start from
    // here.
    void StartMillHomed() {
        StartMill();
        ctl_set_homed(ctx, 1);
    }
    // The start input, as the machine's wiring reports it at the next poll.
    void StartInput(bool on) { ctx->inputs.Set(CDlgRunStart::kStartInput, on); }

    // Two open programs; the second is the one asking.
    RunStartRequest Request(bool verify) {
        // The request holds pointers to the fixture's documents and a callback that captures the
        // fixture, so it must not outlive the test.
        RunStartRequest request;
        request.verify = verify;
        request.document = &second;
        request.documents = {{&first, "/nc/part.nc.bak"}, {&second, "/nc/part.nc"}};
        // Notes which document was chosen but loads the same four lines whichever it is, so tests
        // tell the programs apart by the pointer in attached.
        request.attach = [this](RunDocument* document) {
            attached = document;
            Load("G0 X1\nG0 X2\nG0 X3\nM30\n");
            return true;
        };
        return request;
    }
    // Moves the simulated machine along X.
    void MoveX(double x) {
        // The clock is manual: advancing it by 60000 lets the simulated move finish without real
        // waiting, and the last check confirms the arrival. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        const double target[4] = {x, 0, 0, 0};
        ASSERT_EQ(ctl_move_to(ctx, target, 50), 1);
        manualClock.advance(60000);
        ASSERT_DOUBLE_EQ(Position(0), x);
    }

    StartRecordingHost recorder;
    run_test::TestDocument first, second;
    RunDocument* attached = nullptr;
    shell::testing::RecordingPresenter presenter;
};

TEST_F(RunStartTest, ListsEveryProgramAndPreselectsTheAskingOneByIdentity) {
    StartMillHomed();
    // "/nc/part.nc.bak" comes first and begins with the asking program's path.
    CDlgRunStart dialog(&second, 1, 0, nullptr, ctx);
    dialog.SetDocuments(Request(false).documents);
    dialog.show();
    ASSERT_EQ(list(dialog)->count(), 2);
    EXPECT_EQ(list(dialog)->itemText(0), "/nc/part.nc.bak");
    EXPECT_EQ(list(dialog)->itemText(1), "/nc/part.nc");
    EXPECT_EQ(list(dialog)->currentIndex(), 1);
    EXPECT_EQ(line(dialog)->text(), "1");
    list(dialog)->setCurrentIndex(0);
    line(dialog)->setText("12");
    button(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Document(), &first);
    EXPECT_EQ(dialog.StartLine(), 12);

    // A document that is not in the list falls back to the first row instead of leaving the list
    // without a selection.
    run_test::TestDocument unlisted;
    CDlgRunStart other(&unlisted, 1, 0, nullptr, ctx);
    other.SetDocuments(Request(false).documents);
    other.show();
    EXPECT_EQ(list(other)->currentIndex(), 0);
}

TEST_F(RunStartTest, CaptionButtonAndHelpFollowRunOrVerify) {
    StartMillHomed();
    struct Case {
        int verify;
        const char* caption;
        const char* ok;
        int help;
    };
    for (const Case& c : {Case{0, "Run Program", "&Run Program", 2}, Case{1, "Verify Program", "&Verify Program", 3}}) {
        CDlgRunStart dialog(&second, 1, c.verify, nullptr, ctx);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), c.caption);
        EXPECT_EQ(button(dialog, 1)->text(), c.ok);
        EXPECT_EQ(dialog.HelpTopic(), c.help);
        // The poll timer runs only while the dialog is open: it has an id after show and is back
        // to 0 once the dialog is rejected.
        EXPECT_NE(dialog.TimerId(), 0);
        dialog.reject();
        EXPECT_EQ(dialog.TimerId(), 0);
    }
}

TEST_F(RunStartTest, SettingsButtonsFollowTheAccessTable) {
    StartMillHomed();
    shell::CommandAccessTable table;
    const uint16_t ids[] = {32777, 32816};
    ASSERT_EQ(table.Build(ids), 1);
    table.SetAllowAll(0);
    // Each pass refuses one command and expects only its own button to go grey: refusing 32777
    // disables 1090 and leaves 1092 enabled, and refusing 32816 does the reverse.
    for (const unsigned refused : {32777u, 32816u}) {
        // Allows everything again, otherwise the refusal from the previous pass would still hold.
        table.SetAll(1);
        table.SetAllowed(refused, 0);
        CDlgRunStart dialog(&second, 1, 0, nullptr, ctx);
        dialog.SetAccessTable(&table);
        dialog.show();
        EXPECT_EQ(button(dialog, 1090)->isEnabled(), refused != 32777);
        EXPECT_EQ(button(dialog, 1092)->isEnabled(), refused != 32816);
        // A refused command greys its button but does not hide it, unlike the four-axis case
        // below.
        EXPECT_TRUE(button(dialog, 1092)->isVisible());
    }
}

TEST_F(RunStartTest, FourAxisMachineHasNoVerifySettingsButton) {
    std::string config = run_test::kRunMill;
    // The 9 is the length of "NumAxes=3". If the base configuration stopped containing that text,
    // find would return npos and replace would throw.
    config.replace(config.find("NumAxes=3"), 9, "NumAxes=4");
    Start(config + "[Axis3]\nID=A\nStroke=360\nSoftLimNeg=-1000\nSoftLimPos=1000\n");
    ASSERT_EQ(ctx->axisCount, 4);
    CDlgRunStart dialog(&second, 1, 1, nullptr, ctx);
    // Must come before the visibility checks, because children of a dialog that is not shown
    // report themselves as not visible in any case.
    dialog.show();
    EXPECT_FALSE(button(dialog, 1092)->isVisible());
    EXPECT_TRUE(button(dialog, 1090)->isVisible());
}

TEST_F(RunStartTest, StartInputConfirmsWhenItGoesOnNotWhileItIsHeld) {
    StartMillHomed();
    StartInput(true);  // held on since before the dialog opened
    CDlgRunStart dialog(&second, 1, 0, nullptr, ctx);
    dialog.SetDocuments(Request(false).documents);
    dialog.show();
    // Five timer periods give the dialog several polls with the input held on, and none of them
    // may count as a press.
    QTest::qWait(5 * CDlgRunStart::kTimerPeriodMs);
    EXPECT_TRUE(dialog.isVisible());

    StartInput(false);
    // The off state has to last long enough for a poll to see it. Switched off and on between two
    // polls, the input would look as if it had been held throughout.
    QTest::qWait(2 * CDlgRunStart::kTimerPeriodMs);
    EXPECT_TRUE(dialog.isVisible());
    StartInput(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, kBound));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Document(), &second);
}

TEST_F(RunStartTest, BadStartLineRefusesTheStartInputOnceAndStaysOpen) {
    StartMillHomed();
    CDlgRunStart dialog(&second, 1, 0, nullptr, ctx);
    dialog.show();
    line(dialog)->setText("ten");
    StartInput(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !presenter.shown.empty(); }, kBound));
    // The input stays on through five more periods. A dialog that acted on the level and not on
    // the change would show the message again at each poll.
    QTest::qWait(5 * CDlgRunStart::kTimerPeriodMs);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, "Please enter an integer.");
}

TEST_F(RunStartTest, RunStartsTheChosenProgramFromTheChosenLine) {
    StartMillHomed();
    // Registered before the command is called, because run_start_command does not return until its
    // dialog has closed.
    when_shown<CDlgRunStart>([&](CDlgRunStart& dialog) {
        list(dialog)->setCurrentIndex(0);
        line(dialog)->setText("3");
        StartInput(true);  // the machine's start button confirms
    });
    EXPECT_EQ(run_start_command(nullptr, ctx, Request(false)), 1);
    run_wait_idle(ctx);
    EXPECT_EQ(attached, &first);
    EXPECT_TRUE(recorder.started);
    // The dialog counts lines from 1 and the run from 0, so the 3 typed above arrives as 2.
    EXPECT_EQ(recorder.startLine, 2);
    EXPECT_FALSE(recorder.verify);
    EXPECT_EQ(run_last_outcome().stopCode, STOP_NORMAL);
}

TEST_F(RunStartTest, VerifyOnTheSimulationStartsFromMachineZeroWithoutHoming) {
    StartMill();
    ctl_set_homed(ctx, 0);
    // Starting away from zero gives the check on recorder.x its meaning: the run must see 0.0
    // although the machine stood at 5.
    MoveX(5);
    when_shown<CDlgRunStart>([&](CDlgRunStart& dialog) { button(dialog, 1)->click(); });
    EXPECT_EQ(run_start_command(nullptr, ctx, Request(true)), 1);
    EXPECT_TRUE(recorder.started);
    EXPECT_TRUE(recorder.verify);
    EXPECT_EQ(recorder.startLine, 0);
    EXPECT_DOUBLE_EQ(recorder.x, 0.0);
    EXPECT_EQ(attached, &second);
}

TEST_F(RunStartTest, UnhomedRunAndCancelStartNothing) {
    StartMill();
    ctl_set_homed(ctx, 0);
    bool dialogShown = false;
    when_shown<CDlgRunStart>(
        [&](CDlgRunStart& dialog) {
            dialogShown = true;
            dialog.reject();
        },
        300);
    // An unhomed run is turned down before any dialog appears, so the handler above must not fire.
    EXPECT_EQ(run_start_command(nullptr, ctx, Request(false)), 0);
    // Longer than the 300 given to when_shown, so the first handler has stopped waiting before the
    // next dialog opens and cannot reject it.
    QTest::qWait(400);
    EXPECT_FALSE(dialogShown);

    MoveX(5);
    // Button 2 cancels. The checks below show that cancelling attaches no program, leaves no
    // verify flag behind and does not move the machine from 5 to zero.
    when_shown<CDlgRunStart>([&](CDlgRunStart& dialog) { button(dialog, 2)->click(); });
    EXPECT_EQ(run_start_command(nullptr, ctx, Request(true)), 0);
    EXPECT_EQ(attached, nullptr);
    EXPECT_FALSE(recorder.started);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_VERIFY));
    EXPECT_DOUBLE_EQ(Position(0), 5.0);
}

TEST_F(RunStartTest, QuickRunPreferenceSkipsTheDialog) {
    StartMill();
    MoveX(5);
    RunStartRequest request = Request(true);
    request.quickRun = true;
    bool dialogShown = false;
    when_shown<CDlgRunStart>(
        [&](CDlgRunStart& dialog) {
            dialogShown = true;
            dialog.reject();
        },
        300);
    EXPECT_EQ(run_start_command(nullptr, ctx, request), 1);
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(attached, &second);
    EXPECT_EQ(recorder.startLine, 0);
    EXPECT_TRUE(recorder.verify);
    // Without the dialog the verification starts where the machine stands, at 5, and not from zero
    // as it does after a confirmed dialog.
    EXPECT_DOUBLE_EQ(recorder.x, 5.0);
    run_wait_idle(ctx);
    // The handler holds references to locals of this test, so its 300 must run out before they go
    // out of scope.
    QTest::qWait(400);
}

TEST_F(RunStartTest, RunSettingsOpenOverTheDialogWhichIgnoresTheStartInputMeanwhile) {
    StartMillHomed();
    bool stillOpen = false;
    when_shown<CDlgRunStart>([&](CDlgRunStart& start) {
        // The inner handler has to be waiting before button 1090 is clicked, since that click does
        // not return until the settings dialog has closed.
        when_shown<CDlgRunSet>([&](CDlgRunSet& settings) {
            StartInput(true);
            // Four polls pass with the input on while the settings dialog is on top, and the start
            // dialog beneath must still be open after them.
            QTest::qWait(4 * CDlgRunStart::kTimerPeriodMs);
            stillOpen = start.isVisible();
            button(settings, 1011)->click();  // Optional Stop
            button(settings, 1)->click();
        });
        button(start, 1090)->click();  // runs the settings dialog to its end
        // The input is still on from the settings dialog, so it has to go off and be seen off
        // before switching it on can confirm the start dialog.
        StartInput(false);
        QTest::qWait(2 * CDlgRunStart::kTimerPeriodMs);
        EXPECT_TRUE(start.isVisible());
        StartInput(true);
    });
    EXPECT_EQ(run_start_command(nullptr, ctx, Request(false)), 1);
    run_wait_idle(ctx);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_OPTIONAL_STOP));
    EXPECT_TRUE(recorder.started);
}

TEST_F(RunStartTest, VerifySettingsIsAskedOfTheMainWindow) {
    StartMillHomed();
    panels_testing::MessageRecorder mainWindow;
    CDlgRunStart dialog(&second, 1, 1, nullptr, ctx);
    dialog.SetMainWindow(&mainWindow);
    dialog.show();
    button(dialog, 1092)->click();
    // Checked with ASSERT because the next line indexes the first message. The dialog sends the
    // command to the main window and stays open itself.
    ASSERT_EQ(mainWindow.only(ui::WM_COMMAND).size(), 1u);
    EXPECT_EQ(mainWindow.only(ui::WM_COMMAND)[0].wParam, 32816u);
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
