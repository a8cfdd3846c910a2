// The emulation in the started program, as the operator meets it after
// `-X:Fanuc`: it stays in front of the program editors it opens and of the
// one a failed run puts the caret in, a failed run says why, and CYCLE
// START moves the simulated machine only in the edition whose Run does
// (the base edition verifies, with PRG TEST).

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/ui/emul_frame.h"
#include "control/emulation/ui/emul_view.h"
#include "control/emulation/ui/emul_3d_toolbar.h"
#include "control/emulation/ui/emul_session.h"
#include "control/frame/main_frame.h"
#include "control/frame/tests/operator_session.h"
#include "control/kernel/run/run_control.h"
#include "control/panels/buttons/list_and_links.h"
#include "control/verify/machine3d/ui/cnc3d_frame.h"
#include "control/verify/machine3d/virtual_mill.h"
#include "sim3d/render/rwl.h"

namespace app_test {
namespace {

class EmulStartedProgram : public OperatorSession {
protected:
    static void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    CMainFrame& Open() {
        CWVDR32App& app = StartedApp({"-OFFLINE", "-X:Fanuc"});
        app_ = &app;
        frame_ = app.MainFrame();
        Settle();
        return *app.MainFrame();
    }
    static void Key(emul::CEmulDoc& doc, int key) {
        doc.OnPanelKey(key, 0);
        Settle();
    }
    emul::CEmulDoc& HomedOnProgram(const std::string& text);
    bool EmulationInFront();

    // A move within the sample mill's travel (X plus, Y minus from home).
    static constexpr const char* kMoves = "O0002 ;\nN10 G90 G20 G00 X0 Y0 Z-0.1 ;\nN20 G01 X1. Y-0.5 F30. ;\nN30 M30 ;";
};

TEST_F(EmulStartedProgram, ProgramSearchKeepsTheEmulationInFront) {
    CMainFrame& frame = Open();
    ASSERT_NE(frame.Emulation(), nullptr);
    emul::CEmulDoc& doc = frame.Emulation()->Document();
    write_text(doc.GetProgramPath(2), "O0002 ;\nN10 G00 X1. ;");

    // The alarm of the machine not yet referenced shows its screen first.
    doc.CheckAlarms();
    doc.SetScreen(emul::SCREEN_PROGRAM, emul::MODE_MEM, true);
    doc.m_strKeyIn = "O2";
    Key(doc, 1006);  // soft key 5, (OPRT)
    Key(doc, 1003);  // soft key 2, O SRH
    ASSERT_EQ(doc.m_nProgram, 2);

    ASSERT_TRUE(EmulationInFront());
    QMdiSubWindow* active = frame.Client()->activeSubWindow();
    EXPECT_TRUE(active->isMaximized());
    // The program's own editor stands small behind it.
    for (QMdiSubWindow* window : frame.Client()->subWindowList())
        if (window != active) {
            EXPECT_FALSE(window->isMaximized());
        }
}

// The machine, homed from the emulation, in MEM mode on program 2.
emul::CEmulDoc& EmulStartedProgram::HomedOnProgram(const std::string& text) {
    CMainFrame& frame = Open();
    emul::CEmulDoc& doc = frame.Emulation()->Document();
    write_text(doc.GetProgramPath(2), text);
    DriveTimeFromTheTest();
    doc.SetScreen(emul::SCREEN_PROGRAM, emul::MODE_HOME, true);
    Key(doc, emul::kKeyCycleStart);
    // The reference run ends, and the emulation sees it on a later refresh.
    EXPECT_TRUE(PumpUntil([&] { return doc.m_nAlarmBits == 0 && !doc.m_bHoming; }));
    EXPECT_TRUE(doc.OpenProgram(2));
    doc.SetScreen(emul::SCREEN_PROGRAM, emul::MODE_MEM, true);
    return doc;
}

bool EmulStartedProgram::EmulationInFront() {
    QMdiSubWindow* active = frame_->Client()->activeSubWindow();
    return active && active->widget() == frame_->Emulation()->Frame();
}

// The 3D edition's machine window hands the emulation its second 3D pane,
// which the emulation's 3D view shows beside its tool bar; without the 3D
// machine the view shows its placeholder.
TEST_F(EmulStartedProgram, The3DViewShowsThe3DMachinesPaneInTheEditionThatHasIt) {
    for (bool motion : {true, false}) {
        SCOPED_TRACE(motion ? "3D edition" : "base edition");
        if (motion)
            UseMotionEdition();
        else
            UseBaseEdition();
        CMainFrame& frame = Open();
        ASSERT_NE(frame.Emulation(), nullptr);
        emul::CEmulView3D* view = frame.Emulation()->Frame()->GetView3D();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->HasWindow(), motion);
        EXPECT_EQ(view->ToolBar()->HasControl(), motion);
        if (motion) {
            QWidget* pane = frame.findChild<QWidget*>(QStringLiteral("Fanuc3D2"));
            ASSERT_NE(pane, nullptr);
            EXPECT_TRUE(pane->isVisible());
            EXPECT_GT(pane->width(), 0);
        }
        ExitApp();
        DestroyApps();
        platform::app_exit_event().reset();
    }
}

// RST on the emulation's 3D tool bar puts a new workpiece on the table, as
// the main window's Reset Workpiece does: a cut stock is whole again.
TEST_F(EmulStartedProgram, ResetWorkpieceOnThe3DToolBarMakesTheCutStockWhole) {
    UseMotionEdition();
    CMainFrame& frame = Open();
    ASSERT_NE(frame.Emulation(), nullptr);
    auto* mill = dynamic_cast<machine3d::CVirtualMill*>(machine3d::program_machine_model().get());
    ASSERT_NE(mill, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return mill->State() == 3 && mill->StockClump() != 0; }));
    const RwClump stock = mill->StockClump();
    RwV3d top{};
    ASSERT_TRUE(RwGetClumpVertex(stock, 1, &top));
    RwV3d cut = top;
    cut.y -= 0.005f;
    ASSERT_TRUE(RwSetClumpVertex(stock, 1, &cut));

    emul::CEmulView3D* view = frame.Emulation()->Frame()->GetView3D();
    ASSERT_NE(view, nullptr);
    view->ToolBar()->Button(emul::CDlgEmul3DToolBar::IDC_RESET)->click();
    EXPECT_TRUE(PumpUntil([&] {
        RwV3d now{};
        return mill->StockClump() && RwGetClumpVertex(mill->StockClump(), 1, &now) && now.y == top.y;
    })) << "the stock keeps its cut";
}

TEST_F(EmulStartedProgram, MemRunMovesTheMachineInTheEditionThatRunsIt) {
    UseMotionEdition();
    emul::CEmulDoc& doc = HomedOnProgram(kMoves);
    Key(doc, emul::kKeyCycleStart);
    ASSERT_TRUE(PumpUntil([&] { return !Ctx()->HasRunFlags(RUN_RUNNING); }));
    EXPECT_EQ(run_last_outcome().stopCode, STOP_NORMAL) << run_last_outcome().text;
    ctl_update_positions(Ctx());
    EXPECT_NEAR(Position(0), 1.0, 1e-6);
    EXPECT_NEAR(Position(1), -0.5, 1e-6);
    ExitApp();
}

TEST_F(EmulStartedProgram, TheBaseEditionOnlyVerifiesOnTheSimulatedMachine) {
    UseBaseEdition();
    emul::CEmulDoc& doc = HomedOnProgram(kMoves);
    Key(doc, emul::kKeyCycleStart);
    EXPECT_FALSE(Ctx()->HasRunFlags(RUN_RUNNING));
    EXPECT_EQ(doc.m_strMessage, emul::kMachineRunRefused);

    // PRG TEST verifies the program without moving the machine.
    doc.m_strMessage.clear();
    Key(doc, 1221);
    Key(doc, emul::kKeyCycleStart);
    EXPECT_TRUE(Ctx()->HasRunFlags(RUN_VERIFY));
    ASSERT_TRUE(PumpUntil([&] { return !Ctx()->HasRunFlags(RUN_RUNNING); }));
    EXPECT_EQ(run_last_outcome().stopCode, STOP_NORMAL) << run_last_outcome().text;
    EXPECT_TRUE(doc.m_strMessage.empty());
    ctl_update_positions(Ctx());
    EXPECT_EQ(Position(0), 0.0);
    ExitApp();
}

TEST_F(EmulStartedProgram, ARunStoppedByAFaultSaysWhyAndKeepsTheEmulationInFront) {
    UseMotionEdition();
    // The mill's home is at the top of its travel: Z up is out of reach.
    emul::CEmulDoc& doc = HomedOnProgram("O0002 ;\nN10 G90 G20 G00 Z0.5 ;\nN20 M30 ;");
    Key(doc, emul::kKeyCycleStart);
    ASSERT_TRUE(PumpUntil([&] { return !Ctx()->HasRunFlags(RUN_RUNNING); }));
    Settle();
    ASSERT_EQ(run_last_outcome().stopCode, STOP_PARSE_ERROR);
    ASSERT_FALSE(doc.m_operatorMessages.empty());
    EXPECT_EQ(doc.m_operatorMessages.front(), run_last_outcome().text);
    EXPECT_EQ(doc.m_nScreen, emul::SCREEN_MESSAGE);
    EXPECT_TRUE(EmulationInFront());
    ExitApp();
}

}  // namespace
}  // namespace app_test
