// The emulated control's host in the started control program: its program
// documents are the application's NC documents (opened, rewritten as
// blocks, saved, closed), its jog keys drive the real jog panel, its frame
// commands reach the main frame and its wait ends when the program quits.

#include <QApplication>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <fstream>
#include <memory>
#include <string>

#include "control/editor/nc_child_frame.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_documents.h"
#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_host.h"
#include "control/emulation/ui/emul_session.h"
#include "control/panels/grid/vs_flex_grid.h"
#include "control/panels/toolbars/tool_bar_ex.h"
#include "control/frame/main_frame.h"
#include "control/frame/tests/app_test_support.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/frame/frame_client.h"
#include "control/panels/jog_panel/dlg_jog.h"
#include "control/panels/jog_panel/jog_bar.h"

namespace app_test {
namespace {

class EmulQtHost : public AppInstallation {
protected:
    void TearDown() override {
        // The document and host go before the application that they use.
        doc.reset();
        host.reset();
        AppInstallation::TearDown();
    }

    // The emulation as the main frame will open it: the host the frame
    // makes, the document over the application's folders.
    emul::CEmulDoc& OpenEmulation() {
        app = &StartedApp();
        host = app->CreateEmulationHost();
        EXPECT_NE(host, nullptr);
        doc = std::make_unique<emul::CEmulDoc>(app->EmulationPaths(), app->Context(), *host);
        doc->OnNewDocument();
        doc->SetScreen(doc->m_nScreen, doc->m_nMode, true);
        return *doc;
    }
    fs::path ProgramFolder() const { return ConfigFolder().parent_path() / "FANUC21/PROGRAMS/PROGPATH"; }
    // Lets closed windows go.
    static void Settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    static std::vector<std::string> OpenPaths() {
        std::vector<std::string> paths;
        for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames())
            if (frame->isVisible() || (frame->parentWidget() && frame->parentWidget()->isVisible()))
                paths.push_back(frame->Document()->PathName());
        return paths;
    }
    CDlgJog* JogPanel() const { return app->MainFrame()->JogBar()->GetPanel(); }

    CWVDR32App* app = nullptr;
    std::unique_ptr<emul::EmulHost> host;
    std::unique_ptr<emul::CEmulDoc> doc;
};

TEST_F(EmulQtHost, TheCurrentProgramIsAnNCDocumentRewrittenAsBlocks) {
    emul::CEmulDoc& emulation = OpenEmulation();
    // The first opening creates program 1 and opens it as a program window.
    const fs::path first = ProgramFolder() / "O0001.FNC";
    ASSERT_TRUE(fs::exists(first));
    EXPECT_EQ(OpenPaths(), std::vector<std::string>{first.string()});
    EXPECT_EQ(read_text(first), emulation.GetProgramLine(1));
    EXPECT_EQ(emulation.GetProgramLine(1).back(), ';');

    // A line far longer than any fixed buffer comes back whole.
    std::string longLine = "N10";
    for (int i = 0; i < 60; ++i) longLine += "G01X1.5";
    longLine += "Y-2.25 ; FEED";
    write_text(ProgramFolder() / "O0002.FNC", "O0002\n" + longLine + "\n;G00 Z5;");
    ASSERT_TRUE(emulation.OpenProgram(2));
    Settle();

    const fs::path second = ProgramFolder() / "O0002.FNC";
    EXPECT_EQ(OpenPaths(), std::vector<std::string>{second.string()});
    EXPECT_EQ(emulation.m_nProgram, 2);
    ASSERT_EQ(emulation.CountProgramLines(), 3);
    const std::string block = emulation.GetProgramLine(2);
    EXPECT_GT(block.size(), 400u);
    const std::string end = "Y-2.25 ( FEED ) ;";
    ASSERT_GT(block.size(), end.size());
    EXPECT_EQ(block.substr(block.size() - end.size()), end) << block;
    // The editor's text is what the document saved.
    EXPECT_EQ(read_text(second), emulation.GetProgramLine(1) + "\n" + block + "\n" + emulation.GetProgramLine(3));
    EXPECT_FALSE(NCDocuments::Instance().ActiveDocument()->IsModified());

    // The editor that replaced an open one is made small, out of the way.
    int placed = 0;
    for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames()) {
        if (frame->Document()->PathName() != second.string()) continue;
        ++placed;
        QWidget* outer = qobject_cast<QMdiSubWindow*>(frame->parentWidget()) ? frame->parentWidget() : frame;
        EXPECT_EQ(outer->geometry(), QRect(0, 0, 250, 350));
    }
    EXPECT_EQ(placed, 1);
}

TEST_F(EmulQtHost, ClosingTheProgramsDiscardsChangesAndSparesARunningOne) {
    OpenEmulation();
    CNCDoc* open = NCDocuments::Instance().ActiveDocument();
    ASSERT_NE(open, nullptr);

    open->SetRunning(true);
    EXPECT_FALSE(host->CloseAllPrograms(true));
    Settle();
    EXPECT_EQ(OpenPaths().size(), 1u);
    open->SetRunning(false);

    // Discarding does not ask about the change.
    open->SetModifiedFlag(true);
    const std::size_t shown = presenter.shown.size();
    EXPECT_TRUE(host->CloseAllPrograms(true));
    Settle();
    EXPECT_TRUE(OpenPaths().empty());
    EXPECT_EQ(presenter.shown.size(), shown) << LastMessage();
}

TEST_F(EmulQtHost, WithoutAProgramDocumentCycleStartAndLineOperationsDoNothing) {
    emul::CEmulDoc& emulation = OpenEmulation();
    ASSERT_TRUE(host->CloseAllPrograms(true));
    emulation.ReleaseProgram(true);
    emulation.m_nMode = emul::MODE_MEM;
    emulation.OnPanelKey(emul::kKeyCycleStart, 0);
    EXPECT_FALSE(app->Context()->HasRunFlags(RUN_RUNNING));
    EXPECT_EQ(emulation.CountProgramLines(), 0);
    EXPECT_EQ(emulation.GetProgramLine(1), "");
}

TEST_F(EmulQtHost, JogKeysDriveTheApplicationsJogPanel) {
    emul::CEmulDoc& emulation = OpenEmulation();
    CDlgJog* panel = JogPanel();
    ASSERT_NE(panel, nullptr);

    // Step and speed keys choose the panel's step mode and speed.
    struct StepCase {
        int mode, key, stepMode, speed;
    };
    for (const StepCase& c : {StepCase{emul::MODE_JOG, 1216, 3, 1}, StepCase{emul::MODE_HND, 1215, 0, 2},
                              StepCase{emul::MODE_JOG, 1214, 3, 0}}) {
        emulation.m_nMode = c.mode;
        emulation.OnPanelKey(c.key, 0);
        EXPECT_EQ(panel->StepMode(), c.stepMode) << c.key;
        EXPECT_EQ(panel->SpeedIndex(), c.speed) << c.key;
    }

    // An axis key presses the panel's arrow: the panel takes the jog; the
    // release keeps the panel's jog style.
    emulation.m_nMode = emul::MODE_JOG;
    EXPECT_FALSE(panel->IsActive());
    emulation.OnPanelKey(emul::kKeyMinusX, 1);
    EXPECT_TRUE(panel->IsActive());
    EXPECT_TRUE(emul_wheel_active());
    const int style = panel->JogStyle();
    emulation.OnPanelKey(emul::kKeyMinusX, 0);
    EXPECT_TRUE(panel->IsActive());
    EXPECT_EQ(panel->JogStyle(), style);
}

TEST_F(EmulQtHost, FrameCommandsAndTheClientAreaReachTheMainFrame) {
    OpenEmulation();
    CMainFrame& frame = *app->MainFrame();
    std::vector<unsigned> ran;
    for (unsigned id : {32775u, 32792u}) frame.SetCommand(id, {[&ran, id] { ran.push_back(id); }, {}, {}});
    host->FrameCommand(32792);
    host->FrameCommand(32775);
    EXPECT_EQ(ran, (std::vector<unsigned>{32792, 32775}));

    // The client area hides while the emulation changes its program.
    host->ShowClientArea(false);
    EXPECT_TRUE(frame.Client()->isHidden());
    host->ShowClientArea(true);
    EXPECT_FALSE(frame.Client()->isHidden());
    // Without a pause there is nothing to resume.
    EXPECT_FALSE(host->ResumeFromPause());
}

TEST_F(EmulQtHost, TheStopWaitEndsAfterItsBoundOrAtOnceWhenTheProgramQuits) {
    emul::CEmulDoc& emulation = OpenEmulation();
    ControlContext* ctx = app->Context();
    EXPECT_EQ(host->Wait(200), 1);

    // A run that never ends: the wait gives up after its bound and says so.
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    const uint64_t start = platform::now_ms();
    emulation.AbortAndWait(2);
    EXPECT_GE(platform::now_ms() - start, 5000u);
    EXPECT_NE(LogText().find("The run did not end within 5000 ms"), std::string::npos);

    // Qt's quit given while the wait runs inside the main loop ends it.
    int result = -1;
    QTimer::singleShot(0, [this, &result] {
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        result = host->Wait(100000);
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    EXPECT_EQ(result, 0);

    // Once the program quits the wait ends at once.
    platform::app_exit_event().set();
    EXPECT_EQ(host->Wait(200), 0);
    const uint64_t before = platform::now_ms();
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    emulation.AbortAndWait(2);
    EXPECT_LT(platform::now_ms() - before, 200u);
    ctl_set_run_flags(ctx, RUN_RUNNING, 0);
    platform::app_exit_event().reset();
}

// The main frame's switch to the emulation and back, on the started program.
class EmulSwitch : public AppInstallation {
protected:
    fs::path FanucIni() const { return ConfigFolder().parent_path() / "FANUC21/FANUC21.INI"; }
    static void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    static bool ProgramOpen(const fs::path& path) {
        for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames())
            if (frame->Document() && fs::path(frame->Document()->PathName()) == path) return true;
        return false;
    }
};

TEST_F(EmulSwitch, FanucScreenOpensOnTheOpenProgramAndLeavingReopensIt) {
    UseBaseEdition();  // whose emulation drops the submenu at place 3
    CWVDR32App& app = StartedApp();
    CMainFrame& frame = *app.MainFrame();
    const fs::path program = root.path() / "O0007.NC";
    std::ofstream(program) << "G01 X1\n";
    ASSERT_NE(NCDocuments::Instance().OpenDocumentFile(program.string()), nullptr);

    ASSERT_TRUE(frame.OnCommand(33033));
    Settle();
    ASSERT_NE(frame.Emulation(), nullptr);
    EXPECT_EQ(Setting(FanucIni(), "PROGRAM", "NAME"), "7");
    EXPECT_EQ(frame.Emulation()->Document().m_nProgram, 7);
    EXPECT_NE(frame.EmulationScreen(), nullptr);
    EXPECT_FALSE(frame.StandardToolBar()->isVisible());
    // The base edition's emulation has no submenu at place 3.
    const QList<QAction*> places = frame.menuBar()->actions();
    ASSERT_GT(places.size(), 3);
    EXPECT_FALSE(places[3]->isVisible());

    // Refused while a program runs: the message, and the emulation stays.
    ctl_set_run_flags(app.Context(), RUN_RUNNING, 1);
    EXPECT_TRUE(frame.OnCommand(33034));
    Settle();
    EXPECT_TRUE(Shown("You must stop running or verifying the program first."));
    ASSERT_NE(frame.Emulation(), nullptr);
    EXPECT_TRUE(frame.Emulation()->Frame()->IsOpen());
    ctl_set_run_flags(app.Context(), RUN_RUNNING, 0);

    // Leaving: the bars come back with the emulation's program.
    EXPECT_TRUE(frame.OnCommand(33034));
    Settle();
    EXPECT_EQ(frame.Emulation(), nullptr);
    EXPECT_EQ(frame.EmulationScreen(), nullptr);
    EXPECT_TRUE(frame.StandardToolBar()->isVisible());
    EXPECT_TRUE(places[3]->isVisible());
    EXPECT_TRUE(ProgramOpen(ConfigFolder().parent_path() / "FANUC21/PROGRAMS/PROGPATH/O0007.FNC"));
}

TEST_F(EmulSwitch, ClosingTheProgramLeavesTheEmulationFirst) {
    CWVDR32App& app = StartedApp({"-OFFLINE", "-X:Fanuc"});
    Settle();
    ASSERT_NE(app.MainFrame()->Emulation(), nullptr);
    // A run keeps both open.
    ctl_set_run_flags(app.Context(), RUN_RUNNING, 1);
    EXPECT_FALSE(app.MainFrame()->close());
    EXPECT_NE(app.MainFrame()->Emulation(), nullptr);
    ctl_set_run_flags(app.Context(), RUN_RUNNING, 0);
    EXPECT_TRUE(app.MainFrame()->close());
    EXPECT_EQ(app.MainFrame()->Emulation(), nullptr);
}

TEST_F(EmulSwitch, CommandLineOpensTheEmulation) {
    CWVDR32App& app = StartedApp({"-OFFLINE", "-X:fanuc"});
    Settle();
    ASSERT_NE(app.MainFrame()->Emulation(), nullptr);
    // The idle refresh reaches its screen: the first takes the alarms in,
    // the next writes the clock.
    app.MainFrame()->OnIdleRefresh(6);
    app.MainFrame()->OnIdleRefresh(6);
    auto* pane = app.MainFrame()->Emulation()->Frame()->ScreenView();
    EXPECT_NE(pane->GridControl(emul::CTRL_STATUS)->GetTextMatrix(0, 5), "");
}

}  // namespace
}  // namespace app_test
