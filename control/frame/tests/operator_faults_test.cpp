// What a new operator meets first, through the running program's own
// objects: closing with unsaved edits, the machine's position across a
// verify, closing a program window, feed hold and resume on the simulated
// mill, F5 during a pause from anywhere in the window, the box that tells
// where a program failed, the Goto Line dialog, a refused jog and a file
// that is not a program.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_host.h"
#include "control/panels/buttons/od_check_box.h"
#include "control/panels/frame/frame_client.h"
#include "control/panels/jog_panel/dlg_jog.h"
#include "control/panels/operator_panel/dlg_panel.h"
#include "control/panels/operator_panel/operator_panel_ids.h"
#include "control/panels/run_bar/btn_message.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/frame/app_strings.h"
#include "control/frame/main_frame.h"
#include "control/frame/tests/app_test_support.h"
#include "control/frame/tests/home_support.h"
#include "control/frame/tests/operator_session.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_documents.h"
#include "control/editor/nc_view.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace app_test {
namespace {

using namespace std::chrono_literals;
using operator_panel::IDC_CYCLE_START;
using operator_panel::IDC_ESTOP;
using operator_panel::IDC_FEED_HOLD;

class OperatorFaultsTest : public OperatorSession {};

TEST_F(OperatorFaultsTest, ClosingTheProgramAsksToSaveAModifiedProgramAndCancelKeepsItOpen) {
    Started();
    CNCDoc* doc = Open("EDIT.NC", "G90 G20\nG0 X0.1\nM2\n");
    ASSERT_NE(doc, nullptr);
    doc->View()->insert("N5 ");
    ASSERT_TRUE(doc->IsModified());

    // Cancel: the program stays open with the edit.
    const size_t before = presenter.shown.size();
    presenter.answers = {shell::IDCANCEL};
    EXPECT_FALSE(frame_->close());
    ASSERT_EQ(presenter.shown.size(), before + 1);
    EXPECT_EQ(presenter.shown.back().text, "Save changes to EDIT.NC?");
    EXPECT_EQ(presenter.shown.back().type & 0xFu, static_cast<unsigned>(shell::MB_YESNOCANCEL));
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_TRUE(doc->IsModified());

    // Yes: the edit is saved, then the program ends.
    presenter.answers = {shell::IDYES};
    EXPECT_TRUE(frame_->close());
    EXPECT_EQ(read_text(DataFolder() / "EDIT.NC").rfind("N5 ", 0), 0u);
    app_->ExitInstance();
}

TEST_F(OperatorFaultsTest, AVerifyLeavesTheMachinePositionAndTheNextJogStartsFromIt) {
    Started();
    ASSERT_NE(Open("SQUARE.NC", "G90 G20\nG0 X1 Y1\nG1 X2 F50\nM2\n"), nullptr);
    ASSERT_TRUE(quick_home(*frame_));
    MoveTo(0.6, -0.2);
    const bool homed = Ctx()->HasRunFlags(RUN_HOMED);

    // Through the run start dialog: the verify draws from machine zero.
    confirm_next_dialog();
    ASSERT_TRUE(frame_->OnCommand(ID_VERIFY));
    run_wait_idle(Ctx());
    EXPECT_EQ(run_last_outcome().stopCode, STOP_NORMAL) << run_last_outcome().text;
    EXPECT_NEAR(Position(0), 0.6, 1e-9);
    EXPECT_NEAR(Position(1), -0.2, 1e-9);
    EXPECT_EQ(Ctx()->HasRunFlags(RUN_HOMED), homed);

    // The quick verify of the document keeps it as well.
    ASSERT_TRUE(NCDocuments::Instance().ActiveDocument()->QuickRun(true));
    run_wait_idle(Ctx());
    EXPECT_NEAR(Position(0), 0.6, 1e-9);

    // A 0.1 step lands at X0.7, not at X0.1.
    Ctx()->continuousJog = 0;
    Ctx()->jogStep = 0.1;
    ASSERT_TRUE(ctl_jog(Ctx(), 0x1, 0));
    ASSERT_TRUE(PumpUntil([&] {
        ctl_update_positions(Ctx());
        return ctl_moving_axes(Ctx(), 0xF) == 0;
    }));
    EXPECT_NEAR(Position(0), 0.7, 1e-6);
    app_->ExitInstance();
}

TEST_F(OperatorFaultsTest, FileCloseClosesTheWindowAndANewWindowOpensInsideTheClientArea) {
    Started();
    ASSERT_NE(Open("ONE.NC", "G0 X0\n"), nullptr);
    ASSERT_EQ(program_windows(frame_).size(), 1);

    ASSERT_TRUE(frame_->OnCommand(ID_FILE_CLOSE));
    QApplication::processEvents();
    EXPECT_TRUE(program_windows(frame_).isEmpty());

    ASSERT_NE(Open("TWO.NC", "G0 X0\n"), nullptr);
    const QList<QMdiSubWindow*> windows = program_windows(frame_);
    ASSERT_EQ(windows.size(), 1);
    const QRect visible = frame_->Client()->viewport()->rect();
    EXPECT_TRUE(visible.contains(windows.front()->geometry()))
        << windows.front()->geometry().x() << "," << windows.front()->geometry().y();
    app_->ExitInstance();
}

TEST_F(OperatorFaultsTest, FeedHoldOnTheOperatorPanelHoldsTheMotionAndCycleStartResumesIt) {
    UseMotionEdition();  // runs on the simulation need the 3D edition
    Started();
    // Nine minutes of machine time: the test clock runs fast, the move must
    // still be under way when the hold comes.
    ASSERT_NE(Open("LONG.NC", "G90 G20\nG1 X9 F1\nM2\n"), nullptr);
    ASSERT_TRUE(quick_home(*frame_));
    DriveTimeFromTheTest();
    confirm_next_dialog();
    ASSERT_TRUE(frame_->OnCommand(ID_RUN));
    ASSERT_TRUE(PumpUntil([&] { return Position(0) > 0.001; }));

    // The toolbar's Feed Hold is offered while the program runs.
    frame_->UpdateCommandStates();
    EXPECT_TRUE(frame_->ActionFor(ID_FEEDHOLD)->isEnabled());

    ClickPanel(IDC_FEED_HOLD);
    ASSERT_TRUE(PumpUntil([&] { return Ctx()->HasRunFlags(RUN_PAUSED); }));
    EXPECT_TRUE(frame_->MessageBar()->MessageButton()->Shown().contains("Feedhold at Line 2"))
        << frame_->MessageBar()->MessageButton()->Shown().toStdString();
    PumpFor(50ms);
    const double held = Position(0);
    PumpFor(300ms);
    EXPECT_EQ(Position(0), held);

    ClickPanel(IDC_CYCLE_START);
    ASSERT_TRUE(PumpUntil([&] { return !Ctx()->HasRunFlags(RUN_PAUSED) && Position(0) > held; }));
    EXPECT_TRUE(Ctx()->HasRunFlags(RUN_RUNNING));

    ClickPanel(IDC_ESTOP);
    ASSERT_TRUE(PumpUntil([&] { return !Ctx()->HasRunFlags(RUN_RUNNING); }));
    ExitApp();
}

TEST_F(OperatorFaultsTest, F5ContinuesAPauseWhileTheProgramEditorHasTheFocus) {
    UseMotionEdition();  // runs on the simulation need the 3D edition
    Started();
    CNCDoc* doc = Open("PAUSE.NC", "G90 G20\nG0 X0.01\nM0\nG0 X0.02\nM2\n");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(quick_home(*frame_));
    // Left to every thread, the time races on through the pause's naps and
    // waits, far enough that the simulated motion after it cannot follow.
    DriveTimeFromTheTest();
    confirm_next_dialog();
    ASSERT_TRUE(frame_->OnCommand(ID_RUN));
    ASSERT_TRUE(PumpUntil([&] { return Ctx()->HasRunFlags(RUN_PAUSED) && frame_->MessageBar()->Paused(); }));

    QApplication::setActiveWindow(frame_);
    doc->View()->setFocus();
    QTest::keyClick(doc->View(), Qt::Key_F5);
    ASSERT_TRUE(PumpUntil([&] { return !Ctx()->HasRunFlags(RUN_RUNNING); }));
    EXPECT_EQ(run_last_outcome().stopCode, STOP_NORMAL) << run_last_outcome().text;
    EXPECT_NEAR(Position(0), 0.02, 1e-6);
    ExitApp();
}

TEST_F(OperatorFaultsTest, AProgramErrorIsShownAsAnErrorNamingLineAndColumnAndTheCaretGoesThere) {
    Started();
    CNCDoc* doc = Open("BAD.NC", "G90 G20\nG0 X0.1\nG0 Y0.1\nG0 X0\nG0 Y0 G987\nM2\n");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->QuickRun(true));
    run_wait_idle(Ctx());
    const RunOutcome outcome = run_last_outcome();
    ASSERT_EQ(outcome.stopCode, STOP_PARSE_ERROR) << outcome.text;
    ASSERT_GT(outcome.column, 0);

    ASSERT_FALSE(presenter.shown.empty());
    const shell::testing::ShownMessage& box = presenter.shown.back();
    EXPECT_EQ(box.type & 0xF0u, static_cast<unsigned>(shell::MB_ICONERROR));
    EXPECT_EQ(box.text, "Error at line 5, column " + std::to_string(outcome.column) + "\n" + outcome.text);
    int32_t line = -1;
    doc->View()->GetCaretPos(&line, nullptr, nullptr);
    EXPECT_EQ(line, 4);
    app_->ExitInstance();
}

TEST_F(OperatorFaultsTest, GotoLineOpensWithoutAMessageBoxFirst) {
    Started();
    CNCDoc* doc = Open("LINES.NC", "G0 X0\nG0 X1\nG0 X2\n");
    ASSERT_NE(doc, nullptr);
    const size_t before = presenter.shown.size();
    confirm_next_dialog();
    doc->GotoLineCommand();
    EXPECT_EQ(presenter.shown.size(), before) << LastMessage();
    app_->ExitInstance();
}

TEST_F(OperatorFaultsTest, AJogThatCannotMoveSaysWhy) {
    Started();
    ASSERT_TRUE(quick_home(*frame_));
    CDlgJog* jog = frame_->findChild<CDlgJog*>();
    ASSERT_NE(jog, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ctl_moving_axes(Ctx(), 0xF) == 0; }));
    Ctx()->runFlags |= RUN_SOFT_LIMITS;
    {
        std::lock_guard lock(ctl_position_lock());
        Ctx()->axes[1].softLimitPos = Ctx()->axes[1].position;
    }
    constexpr int kYPlusArrow = 1080;
    ui::send_window_message(jog, ui::UWM_BUTTON_PRESSED, kYPlusArrow, 1);
    ui::send_window_message(jog, ui::UWM_BUTTON_PRESSED, kYPlusArrow, 0);
    EXPECT_EQ(jog->RefusalText().toStdString(), "Jog Y+ refused: the axis is at its Soft Limit.");

    // Away from the limit the jog goes, and the reason goes with it.
    constexpr int kYMinusArrow = 1082;
    ui::send_window_message(jog, ui::UWM_BUTTON_PRESSED, kYMinusArrow, 1);
    ui::send_window_message(jog, ui::UWM_BUTTON_PRESSED, kYMinusArrow, 0);
    EXPECT_TRUE(jog->RefusalText().isEmpty());
    app_->ExitInstance();
}

TEST_F(OperatorFaultsTest, AFileWithBinaryBytesIsOpenedOnlyWhenTheOperatorSaysSo) {
    Started();
    const std::string bytes(
        "\x7F"
        "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
        20);
    presenter.answers = {shell::IDNO};
    EXPECT_EQ(Open("PROGRAM.BIN", bytes), nullptr);
    ASSERT_FALSE(presenter.shown.empty());
    EXPECT_NE(LastMessage().find("does not look like an NC program"), std::string::npos);
    EXPECT_EQ(presenter.shown.back().type & 0xF0u, static_cast<unsigned>(shell::MB_ICONWARNING));
    EXPECT_TRUE(program_windows(frame_).isEmpty());

    presenter.answers = {shell::IDYES};
    EXPECT_NE(Open("PROGRAM.BIN", bytes), nullptr);

    // A program is opened without a question.
    const size_t asked = presenter.shown.size();
    EXPECT_NE(Open("PLAIN.NC", "G90 G20\n(Face \xC3\xA0 10 mm)\nG0 X1\n"), nullptr);
    EXPECT_EQ(presenter.shown.size(), asked);
    app_->ExitInstance();
}

}  // namespace
}  // namespace app_test
