// NC programs in the control program: the sample program the first start
// deploys, opened through the frame's document template into a program
// window, and verified from the frame's command on the simulated mill.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <fstream>
#include <memory>
#include <QMdiSubWindow>

#include "control/kernel/machine/control.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/run/run_control.h"
#include "control/panels/frame/custom_stat_bar.h"
#include "control/panels/run_bar/btn_message.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/panels/frame/frame_client.h"
#include "control/panels/frame/frame_ids.h"
#include "control/frame/app_strings.h"
#include "control/frame/dlg_prefs.h"
#include "control/frame/dlg_prefs_pages.h"
#include "control/frame/main_frame.h"
#include "control/frame/tests/app_test_support.h"
#include "control/frame/tests/home_support.h"
#include "control/frame/tests/operator_session.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/operator_panel/operator_panel_ids.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_documents.h"
#include "control/editor/nc_environment.h"
#include "control/editor/nc_view_base.h"
#include "platform/profile/profile_file.h"
#include "ui/controls/control_id.h"

namespace app_test {
namespace {

using ProgramDocumentsTest = AppInstallation;

fs::path DeployedSample(const fs::path& dataFolder) { return dataFolder / "+SimMill3/Samples/DEMO.NC"; }

TEST_F(ProgramDocumentsTest, TheDeployedSampleOpensInAProgramWindowAndVerifiesToANormalStop) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);

    // The first start deployed the sample; the file dialogs start in its folder.
    const fs::path sample = DeployedSample(DataFolder());
    ASSERT_TRUE(fs::exists(sample));
    EXPECT_EQ(fs::path(nc_doc_environment().defaultDir), sample.parent_path());

    // Without a program the document commands wait for one.
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->ActionFor(ID_FILE_OPEN)->isEnabled());
    EXPECT_FALSE(frame->ActionFor(ID_FILE_SAVE)->isEnabled());
    EXPECT_FALSE(frame->ActionFor(ID_RUN)->isEnabled());

    DocumentTemplate* program = app.Templates().Find(DocumentTemplates::kProgram);
    ASSERT_TRUE(program && program->open);
    ASSERT_NE(program->open(sample.string()), nullptr);
    ASSERT_EQ(program_windows(frame).size(), 1);
    CNCDoc* doc = NCDocuments::Instance().ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(fs::path(doc->PathName()), sample);

    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->ActionFor(ID_FILE_SAVE)->isEnabled());
    // The sample installation is the 3D edition: it runs on the simulation
    // as well as verifying.
    EXPECT_TRUE(frame->ActionFor(ID_RUN)->isEnabled());
    EXPECT_TRUE(frame->ActionFor(ID_VERIFY)->isEnabled());
    EXPECT_TRUE(
        frame->StatusBar()->PaneText(frame->StatusBar()->CommandToIndex(panels::ID_INDICATOR_LINE)).contains(":"));

    // Verified rather than run: the simulated mill moves in real time. The
    // run start dialog offers the open program; OK starts it from line 1.
    confirm_next_dialog();
    ASSERT_TRUE(frame->OnCommand(ID_VERIFY));
    run_wait_idle(app.Context());
    const RunOutcome outcome = run_last_outcome();
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL);
    EXPECT_EQ(outcome.text, "Normal Program Stop");
    EXPECT_FALSE(doc->IsRunning());

    app.ExitInstance();
}

TEST_F(ProgramDocumentsTest, HomeThenCycleStartRunsAProgramThroughTheRunStartDialog) {
    UseMotionEdition();
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    const fs::path program = DataFolder() / "SHORT.NC";
    std::ofstream(program, std::ios::binary) << "G90 G20\nG0 X0.01\nM2\n";
    ASSERT_NE(app.Templates().Find(DocumentTemplates::kProgram)->open(program.string()), nullptr);

    // A run needs the machine homed; Quick Home on the simulated mill homes at once.
    EXPECT_FALSE(app.Context()->HasRunFlags(RUN_HOMED));
    ASSERT_TRUE(quick_home(*frame));
    EXPECT_TRUE(app.Context()->HasRunFlags(RUN_HOMED));

    confirm_next_dialog();
    ASSERT_TRUE(frame->OnCommand(ID_RUN));
    EXPECT_TRUE(app.Context()->HasRunFlags(RUN_RUNNING));
    run_wait_idle(app.Context());
    const RunOutcome outcome = run_last_outcome();
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    app.ExitInstance();
}

TEST_F(ProgramDocumentsTest, AChainCommandHandsTheRunToTheNamedProgram) {
    UseMotionEdition();
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    const fs::path first = DataFolder() / "FIRST.NC";
    std::ofstream(first, std::ios::binary) << "G90 G20\nG0 X0.01\nM20\nSECOND\nG0 X0.5\n";
    std::ofstream(DataFolder() / "SECOND.NC", std::ios::binary) << "G90 G20\nG0 X0.02\nM2\n";
    ASSERT_NE(app.Templates().Find(DocumentTemplates::kProgram)->open(first.string()), nullptr);
    ASSERT_TRUE(quick_home(*frame));

    confirm_next_dialog();
    ASSERT_TRUE(frame->OnCommand(ID_RUN));
    run_wait_idle(app.Context());
    const RunOutcome outcome = run_last_outcome();
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_NEAR(app.Context()->axes[0].position, 0.02, 1e-6);  // the first program's last move never ran
    EXPECT_EQ(fs::path(app.Context()->program->Path()).filename(), "SECOND.NC");
    app.ExitInstance();
}

// Two programs open in their windows, FIRST chaining to SECOND, verified
// with the machine's time moving only as the test pumps: each program's
// dwell keeps the run in it for a while of pumps.
class ProgramChainTest : public OperatorSession {
protected:
    void OpenBoth(const std::string& firstText, const std::string& secondText) {
        first = Open("FIRST.NC", firstText);
        second = Open("SECOND.NC", secondText);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // The Lock Files preference opens them locked; unlocked, the lock
        // shows which one the run holds.
        for (CNCDoc* doc : {first, second})
            if (doc->ShowsLock()) doc->ToggleLock();
    }
    bool RunEnded() const { return !Ctx()->HasRunFlags(RUN_RUNNING); }
    // The run reads the program of `doc`: the chain has bound it.
    bool RunReads(const CNCDoc* doc) const { return Ctx()->program && Ctx()->program->Path() == doc->PathName(); }
    static int32_t CaretLine(const CNCDoc* doc) {
        int32_t line = -1;
        doc->GetNCView()->GetCaretPos(&line, nullptr, nullptr);
        return line;
    }
    // Only the program being run is running, and locked against edits.
    void ExpectRunning(const CNCDoc* running, const CNCDoc* idle) const {
        EXPECT_EQ(CNCDoc::RunningDocument(), running);
        EXPECT_TRUE(running->IsRunning());
        EXPECT_TRUE(running->ShowsLock());
        EXPECT_FALSE(idle->IsRunning());
        EXPECT_FALSE(idle->ShowsLock());
    }

    CNCDoc* first = nullptr;
    CNCDoc* second = nullptr;
};

TEST_F(ProgramChainTest, TheChainedProgramRunsInPlaceOfTheFirstAndItsErrorMovesItsOwnCaret) {
    Started();
    OpenBoth("G90 G20\nG4 P100\nM20\nSECOND\nG0 X0.5\n", "G90 G20\nG4 P500\nG0 X0.02\nG0 Y0 G987\nM2\n");
    DriveTimeFromTheTest();
    ASSERT_TRUE(first->QuickRun(true));
    ASSERT_TRUE(PumpUntil([&] { return RunReads(second) || RunEnded(); }));
    ASSERT_FALSE(RunEnded()) << run_last_outcome().text;
    ExpectRunning(second, first);
    EXPECT_TRUE(first->CanCloseFrame());  // no longer in use

    ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
    const RunOutcome outcome = run_last_outcome();
    ASSERT_EQ(outcome.stopCode, STOP_PARSE_ERROR) << outcome.text;
    EXPECT_EQ(CaretLine(second), 3);  // "G0 Y0 G987"
    EXPECT_EQ(CaretLine(first), 0);
    EXPECT_EQ(CNCDoc::RunningDocument(), nullptr);
    EXPECT_FALSE(second->IsRunning());
    EXPECT_FALSE(second->ShowsLock());
    EXPECT_FALSE(first->ShowsLock());
    ExitApp();
}

TEST_F(ProgramChainTest, TheChainedProgramChainsBackToTheFirstUntilTheOperatorStops) {
    Started();
    OpenBoth("G90 G20\nG4 P100\nM20\nSECOND\n", "G90 G20\nG4 P100\nM20\nFIRST\n");
    DriveTimeFromTheTest();
    ASSERT_TRUE(first->QuickRun(true));
    ASSERT_TRUE(PumpUntil([&] { return RunReads(second) || RunEnded(); }));
    ASSERT_TRUE(PumpUntil([&] { return RunReads(first) || RunEnded(); }));
    ASSERT_FALSE(RunEnded()) << run_last_outcome().text;
    ExpectRunning(first, second);

    ClickPanel(operator_panel::IDC_ESTOP);
    ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
    EXPECT_EQ(run_last_outcome().stopCode, STOP_OPERATOR) << run_last_outcome().text;
    for (const auto& message : presenter.shown) EXPECT_EQ(message.text.find("in use"), std::string::npos);
    EXPECT_EQ(CNCDoc::RunningDocument(), nullptr);
    ExitApp();
}

TEST_F(ProgramDocumentsTest, TheMessageBarTakesItsColoursFromTheProfile) {
    CWVDR32App& first = StartedApp();
    const std::string profile = first.ProfilePath();
    ASSERT_NE(first.MainFrame()->MessageBar(), nullptr);
    EXPECT_EQ(first.MainFrame()->MessageBar()->MessageButton()->BackColour(), CBtnMessage::FromColorRef(15332343));
    first.ExitInstance();
    DestroyApps();
    platform::app_exit_event().reset();

    // Blue text on white for every scheme; a scheme of three numbers keeps the defaults.
    platform::ProfileFile(profile).WriteString("Display", "MsgBackColors", "16777215,16777215,16777215,16777215");
    platform::ProfileFile(profile).WriteString("Display", "MsgForeColors", "16711680,16711680,16711680");
    CWVDR32App& again = StartedApp();
    const CBtnMessage* button = again.MainFrame()->MessageBar()->MessageButton();
    EXPECT_EQ(button->BackColour(), QColor(255, 255, 255));
    EXPECT_EQ(button->TextColour(), CBtnMessage::FromColorRef(0));
    again.ExitInstance();
}

// On the Editor page of the next Preferences sheet: Lock Files clicked over
// and the extension of new programs set, then OK.
void change_editor_page_then_ok(const char* extension) {
    QTimer::singleShot(0, [extension] {
        auto* sheet = qobject_cast<CDlgPrefs*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        QWidget* editor = sheet->Page(189);
        ASSERT_NE(editor, nullptr);
        sheet->Tabs()->setCurrentWidget(editor);
        ui::find_control_as<QCheckBox>(editor, 1232)->click();
        ui::find_control_as<QLineEdit>(editor, 1135)->setText(extension);
        sheet->accept();
    });
}

TEST_F(ProgramDocumentsTest, PreferencesChangedInTheSheetApplyToTheNextProgramWithoutARestart) {
    CWVDR32App& app = StartedApp();
    const bool lockedBefore = app.Preferences().lockFiles != 0;
    change_editor_page_then_ok("TAP");
    app.MainFrame()->OnCommand(ID_PREFERENCES);
    ASSERT_NE(app.Preferences().lockFiles != 0, lockedBefore) << "the sheet did not take the change";

    const fs::path path = DataFolder() / "P.NC";
    std::ofstream(path, std::ios::binary) << "G0 X1\nM2\n";
    app.Templates().Find(DocumentTemplates::kProgram)->open(path.string());
    CNCDoc* opened = NCDocuments::Instance().FindByPath(path.string());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->ShowsLock(), !lockedBefore);
    app.Templates().Find(DocumentTemplates::kProgram)->open("");
    CNCDoc* untitled = NCDocuments::Instance().ActiveDocument();
    ASSERT_NE(untitled, nullptr);
    EXPECT_EQ(fs::path(untitled->ProposedName()).extension(), ".TAP");
    app.ExitInstance();
}

}  // namespace
}  // namespace app_test
