// The parts of the running program that other parts reach only through the
// application: macro variables kept across starts, the displays' run mode,
// the autosave before a run, Find and Replace, printing, help, the recent
// files and the docking hint.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTextBrowser>
#include <fstream>

#include "control/kernel/machine/control.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/run/run_control.h"
#include "control/panels/docking/dock_drag_hint.h"
#include "control/panels/frame/custom_stat_bar.h"
#include "control/panels/help/context_help.h"
#include "control/panels/help/help_window.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/machine_info/machine_info_text.h"
#include "control/panels/machine_info/machine_info_view.h"
#include "control/panels/observers/info_manager.h"
#include "control/frame/app_strings.h"
#include "control/frame/main_frame.h"
#include "control/frame/recent_files.h"
#include "control/frame/tests/app_test_support.h"
#include "control/frame/tests/home_support.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_documents.h"
#include "control/editor/nc_environment.h"
#include "control/editor/nc_find.h"
#include "control/editor/nc_print.h"
#include "control/editor/nc_view.h"

namespace app_test {
namespace {

using WiringTest = AppInstallation;

// Raw command numbers handed to the frame's OnCommand and ActionFor; the other commands used here
// have named ids.
constexpr unsigned kFind = 57636, kRepeat = 57640, kReplace = 57641, kHelpContents = 57670;

// Writes the text to disk, opens it through the program template and returns whichever document is
// active afterwards, not the result of the open call. That is why callers check the pointer before
// they use it.
CNCDoc* OpenProgram(CWVDR32App& app, const fs::path& path, const std::string& text) {
    // Binary mode keeps the "\n" line ends byte for byte, which the later AllBytes comparisons
    // rely on. The unnamed stream closes at the end of this statement, so the text is in the file
    // before the next line opens it.
    std::ofstream(path, std::ios::binary) << text;
    app.Templates().Find(DocumentTemplates::kProgram)->open(path.string());
    return NCDocuments::Instance().ActiveDocument();
}

// Waits (handling events) until `done` holds or `ms` pass.
template <class Done>
bool WaitFor(Done done, int ms = 5000) {
    // Counts the nominal 10 ms sleeps and not the clock, so slow events or a slow `done` stretch
    // the real wait beyond `ms`. The default of 5000 gives 500 polls.
    for (int waited = 0; waited < ms; waited += 10) {
        if (done()) return true;
        QTest::qWait(10);
    }
    // One last look, so a condition that comes true during the final sleep still counts. With `ms`
    // at 0 this is the only evaluation.
    return done();
}

// The default data folder's name holds an "&": the File menu shows it as
// written, with the entry's number as its key.
TEST(RecentFilesMenu, AnAmpersandOfTheFolderShowsAsItself) {
    // The index starts at 0, so entry 1 carries the key "&2". QAction derives iconText from the
    // text by dropping mnemonic marks, so the path comes back whole only if MenuText escapes its
    // own "&".
    const std::string path = "/home/u/Skarvel for Corvane CNC & Fanuc emulator/A.NC";
    QAction entry(QString::fromStdString(RecentFiles::MenuText(1, path)));
    EXPECT_EQ(entry.iconText().toStdString(), "2 " + path);
    EXPECT_EQ(RecentFiles::MenuText(1, path).substr(0, 3), "&2 ");
}

// Runs a program that sets two variables, shuts the application down, and looks for the values
// first in the ini file and then in a second application. The inner block ends the use of the
// first application before DestroyApps.
TEST_F(WiringTest, AMacroVariableSetByAProgramSurvivesARestart) {
    {
        CWVDR32App& app = StartedApp();
        ASSERT_NE(OpenProgram(app, DataFolder() / "VARS.NC", "#500=12.5\n#531=[#500*2]\nM2\n"), nullptr);
        confirm_next_dialog();
        ASSERT_TRUE(app.MainFrame()->OnCommand(ID_VERIFY));
        // The outcome belongs to the finished run, so it is read only once the run is idle.
        run_wait_idle(app.Context());
        ASSERT_EQ(run_last_outcome().stopCode, STOP_NORMAL) << run_last_outcome().text;
        app.ExitInstance();
    }
    // The first application must be gone before the file and the second start are checked, or the
    // values could come from memory and not from the file.
    DestroyApps();
    EXPECT_EQ(Setting(DataFolder() / "+SimMill3/Model.ini", "MacroVars", "#500"), "12.5");

    StartedApp();
    // 12.5 is read back as text, and #531 is 12.5 * 2 = 25, written without decimals.
    EXPECT_EQ(kernel_services().macroVariable(500).value_or("<none>"), "12.5");
    EXPECT_EQ(kernel_services().macroVariable(531).value_or("<none>"), "25");
    // #501 was not set by the program, so it must come back as having no value and not as zero or
    // an empty text.
    EXPECT_FALSE(kernel_services().macroVariable(501).has_value());
}

TEST_F(WiringTest, ARunSwitchesTheDisplaysToRunModeAndTheTimeRowCounts) {
    UseMotionEdition();  // the base edition only verifies on the simulation
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    // The feed is deliberately slow: half an inch at 1 inch per minute takes about 30 seconds from
    // X0, so the run is still going while the checks below look at it.
    ASSERT_NE(OpenProgram(app, DataFolder() / "SLOW.NC", "G90 G20\nG1 X0.5 F1\nM2\n"), nullptr);
    ASSERT_TRUE(quick_home(*frame));
    EXPECT_EQ(frame->Observers().Mode(), INFO_MODE_IDLE);

    confirm_next_dialog();
    ASSERT_TRUE(frame->OnCommand(ID_RUN));
    ASSERT_TRUE(app.Context()->HasRunFlags(RUN_RUNNING));
    EXPECT_EQ(frame->Observers().Mode(), INFO_MODE_RUN);
    // The row is filled while events are handled, hence the polling. The 20 second limit stays
    // below the length of the move.
    CMachineInfoView* info = frame->MachineInfoBar()->View();
    EXPECT_TRUE(WaitFor([info] { return info->TimeText().find("Time") != std::string::npos; }, 20000))
        << "the run-time row stays empty";

    // Ends the slow move early; without it the wait for idle would last for the rest of the cut.
    ASSERT_TRUE(frame->OnCommand(ID_STOP));
    run_wait_idle(app.Context());
    EXPECT_EQ(frame->Observers().Mode(), INFO_MODE_IDLE);
    app.ExitInstance();
}

// Both cells are converted by 25.4: a feed of 30.00 becomes 762.00 and a diameter of 0.25 becomes
// 6.35.
TEST_F(WiringTest, TheMetricCommandShowsTheToolAndFeedOfMachineInfoInMillimetres) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    CMachineInfoView* info = frame->MachineInfoBar()->View();
    // The expected feed texts include their trailing blanks, which fill both to seven characters.
    // The wait comes first because the cells need not be filled right after the start.
    ASSERT_TRUE(WaitFor([info] { return info->Cell(CELL_FEED) == "30.00  "; })) << info->Cell(CELL_FEED);
    ASSERT_EQ(info->Cell(CELL_DIAMETER), "0.25") << "the sample mill's tool 0";
    ASSERT_TRUE(frame->OnCommand(ID_METRIC));
    EXPECT_TRUE(WaitFor([info] { return info->Cell(CELL_FEED) == "762.00 "; })) << info->Cell(CELL_FEED);
    EXPECT_EQ(info->Cell(CELL_DIAMETER), "6.35");
    app.ExitInstance();
}

// Uses the same edited program for two runs: the first has an autosave folder that cannot exist,
// the second a usable one. Only the folder setting changes between them.
TEST_F(WiringTest, AnAutosaveThatCannotBeWrittenIsReportedAndTheRunWaits) {
    UseMotionEdition();
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    CNCDoc* doc = OpenProgram(app, DataFolder() / "EDIT.NC", "G90 G20\nG0 X0.01\nM2\n");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(quick_home(*frame));
    // The autosave folder lies under a plain file: no copy can be written.
    std::ofstream(DataFolder() / "blocker") << "x";
    nc_doc_environment().autoSaveDir = (DataFolder() / "blocker" / "saves").string();
    // The edit makes the document differ from its last autosave, so the run command has a copy to
    // write. The assertion below confirms this before the run is tried.
    doc->View()->insert("(changed)\n");
    ASSERT_TRUE(doc->ChangedSinceAutosave());

    confirm_next_dialog();
    // The command's return value is left unchecked; what matters is that the running flag stays
    // clear and that a message appeared.
    frame->OnCommand(ID_RUN);
    EXPECT_FALSE(app.Context()->HasRunFlags(RUN_RUNNING)) << "a run must not start over a failed autosave";
    bool reported = false;
    // Searches all messages shown so far, since others may stand beside it. The rfind from
    // position 0 demands the text as a prefix, and the file name must follow somewhere in the same
    // message.
    for (const auto& m : presenter.shown)
        reported = reported || (m.text.rfind("Error creating autosave file: ", 0) == 0 &&
                                m.text.find("EDIT.bak") != std::string::npos);
    EXPECT_TRUE(reported) << LastMessage();

    // A folder that can be written: the copy is made and the status bar says so.
    nc_doc_environment().autoSaveDir = (DataFolder() / "saves").string();
    // The failed attempt wrote no copy, so the document still counts as changed and this run saves
    // it, as EDIT.bak for EDIT.NC.
    confirm_next_dialog();
    ASSERT_TRUE(frame->OnCommand(ID_RUN));
    run_wait_idle(app.Context());
    EXPECT_TRUE(fs::exists(DataFolder() / "saves" / "EDIT.bak"));
    EXPECT_EQ(frame->StatusBar()->PaneText(0), "AutoSave Complete");
    app.ExitInstance();
}

TEST_F(WiringTest, FindRepeatAndReplaceWorkOnTheActiveProgram) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    CNCDoc* doc = OpenProgram(app, DataFolder() / "FIND.NC", "G0 X1\nG1 X2 F10\nG1 x3\n");
    ASSERT_NE(doc, nullptr);
    CNCLEditView* view = doc->View();
    if (view->IsReadOnly()) doc->ToggleLock();  // opened files start locked

    // The enabled states are refreshed after the unlocking, so that the actions reflect an
    // editable document.
    frame->UpdateCommandStates();
    for (unsigned id : {kFind, kRepeat, kReplace, unsigned(ID_FILE_PRINT)})
        EXPECT_TRUE(frame->ActionFor(id) && frame->ActionFor(id)->isEnabled()) << id;

    ASSERT_TRUE(frame->OnCommand(kFind));
    NCFindDialog* find = open_find_dialog();
    ASSERT_NE(find, nullptr);
    // Find and Replace share the NCFindDialog class; a missing "with" field is what marks the
    // plain Find form.
    EXPECT_EQ(find->WithField(), nullptr);
    find->WhatField()->setText("G1");
    find->FindNext();
    EXPECT_EQ(view->selectedText(), "G1");
    int line = -1, index = -1;
    view->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
    // Repeat takes no text of its own: it goes on from the last match with the last search text.
    ASSERT_TRUE(frame->OnCommand(kRepeat));  // the second "G1"
    view->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);

    ASSERT_TRUE(frame->OnCommand(kReplace));
    NCFindDialog* replace = open_find_dialog();
    ASSERT_NE(replace, nullptr);
    ASSERT_NE(replace->WithField(), nullptr);
    replace->WhatField()->setText("X");  // "Match case" is on by default: "x3" stays
    replace->WithField()->setText("Y");
    replace->ReplaceAll();
    EXPECT_EQ(view->AllBytes(), "G0 Y1\nG1 Y2 F10\nG1 x3\n");
    EXPECT_TRUE(doc->IsModified());
    view->undo();  // one step undoes them all
    EXPECT_EQ(view->AllBytes(), "G0 X1\nG1 X2 F10\nG1 x3\n");
    replace->close();
    app.ExitInstance();
}

// Counts the page objects in the raw bytes of the file. This works only while those objects are
// stored as plain text with exactly this spacing.
int PdfPages(const fs::path& pdf) {
    const std::string bytes = read_text(pdf);
    int pages = 0;
    // The search text also matches the "/Type /Pages" node of the page tree, so such hits are left
    // out. A file with one tree node and three pages gives four hits and the result 3.
    for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

// Compares three things: the expected range, the count that print_program returns, and the pages
// found in the file itself.
TEST_F(WiringTest, AProgramPrintsToAPdfFileWithOnePagePerPageOfText) {
    CWVDR32App& app = StartedApp();
    std::string longText;
    for (int i = 1; i <= 200; ++i) longText += "N" + std::to_string(i) + " G1 X" + std::to_string(i) + " F10\n";
    struct Case {
        const char* name;
        std::string text;
        // A range and not a fixed number, because the lines that fit on a page depend on the font
        // and paper. The 200 line program must need at least two pages.
        int minPages, maxPages;
    } cases[] = {{"SHORT.NC", "G0 X1\nM2\n", 1, 1}, {"LONG.NC", longText, 2, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNCDoc* doc = OpenProgram(app, DataFolder() / c.name, c.text);
        ASSERT_NE(doc, nullptr);
        const fs::path pdf = DataFolder() / (std::string(c.name) + ".pdf");
        ProgramPrinter& printer = program_printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The printer is reached by reference, so each case has to set its own file name or it
        // would write over the previous PDF.
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        const int pages = print_program(*doc->View(), printer);
        EXPECT_GE(pages, c.minPages);
        EXPECT_LE(pages, c.maxPages);
        EXPECT_EQ(PdfPages(pdf), pages);
    }
    app.ExitInstance();
}

TEST_F(WiringTest, PrintSetupWithoutAPrinterOfTheSystemSaysSo) {
    CWVDR32App& app = StartedApp();
    ProgramPrinter& printer = program_printer();
    // The format is put back at the end because other code gets the same printer from
    // program_printer.
    const QPrinter::OutputFormat before = printer.outputFormat();
    printer.setOutputFormat(QPrinter::PdfFormat);  // as on a machine with no printer installed
    // Emptied so that the count of exactly one below refers to this command alone.
    presenter.shown.clear();
    EXPECT_TRUE(app.MainFrame()->OnCommand(57606));
    ASSERT_EQ(presenter.shown.size(), 1u) << "Print Setup did nothing the operator could see";
    EXPECT_EQ(presenter.shown[0].text, kNoPrinterForPageSetup);
    printer.setOutputFormat(before);
    app.ExitInstance();
}

TEST_F(WiringTest, F1AndTheHelpButtonsOpenTheSampleMillsHelp) {
    // The help pages are put in the program folder before the application starts.
    fs::copy(fs::path(MIVO_DATA_DIR) / "help", Program(), fs::copy_options::recursive);
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    frame->show();
    QTest::keyClick(frame, Qt::Key_F1);
    // Fetched after the key press, since F1 is what must have brought the window up.
    HelpWindow* help = HelpService::Instance().Window();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->Browser()->source().toLocalFile().endsWith("contents.htm"));
    // The shared contents lead to the machine's own page.
    emit help->Browser()->anchorClicked(QUrl("machine.htm"));
    EXPECT_TRUE(help->Browser()->toPlainText().contains("SimMill3"));

    // The run settings and verification settings dialogs' topics, and a
    // topic number no dialog may use.
    open_context_help(4);
    EXPECT_TRUE(help->Browser()->source().toLocalFile().endsWith("run_settings.htm"));
    // An unknown topic is answered with a message, while the known topics 4 and 5 change the page.
    open_context_help(20);
    EXPECT_EQ(LastMessage(), "Topic ID #20 is not defined!");
    // Taken after the message for topic 20, so the comparison below shows that topic 5 added none
    // of its own.
    const size_t messages = presenter.shown.size();
    open_context_help(5);
    EXPECT_TRUE(help->Browser()->source().toLocalFile().endsWith("verify_settings.htm"));
    EXPECT_EQ(presenter.shown.size(), messages) << LastMessage();
    EXPECT_TRUE(frame->OnCommand(kHelpContents));
    app.ExitInstance();
}

TEST_F(WiringTest, TheRecentFilesListTheLastOpenedFirstAndOutliveARestart) {
    {
        CWVDR32App& app = StartedApp();
        // B.NC is opened twice. The second time moves it to the front and adds no second entry, so
        // four openings leave three entries in the order B, C, A.
        for (const char* name : {"A.NC", "B.NC", "C.NC", "B.NC"})
            ASSERT_NE(OpenProgram(app, DataFolder() / name, "M2\n"), nullptr);
        QApplication::processEvents();
        const auto& entries = recent_program_files().Entries();
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(fs::path(entries[0]).filename(), "B.NC");
        EXPECT_EQ(fs::path(entries[1]).filename(), "C.NC");
        EXPECT_EQ(fs::path(entries[2]).filename(), "A.NC");
        app.ExitInstance();
    }
    DestroyApps();
    recent_program_files().Load("");  // forgotten as a new process would
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    // A copy, unlike the reference above, because choosing the missing file further down changes
    // the list itself.
    const std::vector<std::string> entries = recent_program_files().Entries();
    ASSERT_EQ(entries.size(), 3u);  // the same files (reopened with the workspace)
    QMenu* file = frame->menuBar()->actions().value(0)->menu();
    // Opening the menu is what brings its entries up to date, so the signal is sent by hand before
    // the actions are read.
    emit file->aboutToShow();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        QAction* entry = frame->ActionFor(RecentFiles::kFirstCommand + static_cast<unsigned>(i));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isVisible());
        EXPECT_EQ(entry->text().toStdString(), RecentFiles::MenuText(i, entries[i]));
    }
    // The fourth action exists but has no file behind it: with three entries, offsets 0 to 2 are
    // visible and offset 3 is hidden.
    EXPECT_FALSE(frame->ActionFor(RecentFiles::kFirstCommand + 3)->isVisible());
    // A file that is gone leaves the list when chosen.
    fs::remove(entries[2]);
    // Offset 2 is the third entry, the file just deleted, so the list shrinks from three to two.
    ASSERT_TRUE(frame->OnCommand(RecentFiles::kFirstCommand + 2));
    EXPECT_EQ(recent_program_files().Entries().size(), 2u);
    app.ExitInstance();
}

// Sends a plain press, a Ctrl press and a release straight to the bar. sendEvent delivers at once,
// so the status pane can be read after each without waiting.
TEST_F(WiringTest, ACtrlDragOfAnOperatorWindowShowsTheDockingHintUntilReleased) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    QWidget* bar = frame->MachineInfoBar();
    ASSERT_NE(bar, nullptr);
    auto pane = [frame] { return frame->StatusBar()->PaneText(0).toStdString(); };
    const QPointF at(5, 5);
    QMouseEvent plain(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &plain);
    // The plain press is the counter-check: without Ctrl the hint must not appear, so the text
    // after the next press comes from the modifier.
    EXPECT_NE(pane(), DockDragHint::HintText());
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
    QApplication::sendEvent(bar, &press);
    EXPECT_EQ(pane(), "Release the Ctrl key to dock the window or press it to prevent docking");
    // Ends the drag with neither button nor Ctrl held, after which the pane must be back at its
    // idle text.
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    EXPECT_EQ(pane(), "Ready");
    app.ExitInstance();
}

}  // namespace
}  // namespace app_test
