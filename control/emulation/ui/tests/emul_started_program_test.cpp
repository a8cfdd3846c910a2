// The emulation in the started program: what the operator meets first
// after `-X:Fanuc`. Opening another program from the emulation brings the
// program's editor up in the client area, and the emulation must stay in
// front of it.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/ui/emul_frame.h"
#include "control/emulation/ui/emul_session.h"
#include "control/frame/main_frame.h"
#include "control/frame/tests/app_test_support.h"

namespace app_test {
namespace {

class EmulStartedProgram : public AppInstallation {
protected:
    static void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    CMainFrame& Open() {
        CWVDR32App& app = StartedApp({"-OFFLINE", "-X:Fanuc"});
        Settle();
        return *app.MainFrame();
    }
    static void Key(emul::CEmulDoc& doc, int key) {
        doc.OnPanelKey(key, 0);
        Settle();
    }
};

TEST_F(EmulStartedProgram, ProgramSearchKeepsTheEmulationInFront) {
    CMainFrame& frame = Open();
    ASSERT_NE(frame.Emulation(), nullptr);
    emul::CEmulDoc& doc = frame.Emulation()->Document();
    write_text(doc.GetProgramPath(2), "O0002 ;\nN10 G00 X1. ;");

    doc.SetScreen(emul::SCREEN_PROGRAM, emul::MODE_MEM, true);
    doc.m_strKeyIn = "O2";
    Key(doc, 1006);  // soft key 5, (OPRT)
    Key(doc, 1003);  // soft key 2, O SRH
    ASSERT_EQ(doc.m_nProgram, 2);

    QMdiSubWindow* active = frame.Client()->activeSubWindow();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->widget(), frame.Emulation()->Frame());
    EXPECT_TRUE(active->isMaximized());
    // The program's own editor stands small behind it.
    for (QMdiSubWindow* window : frame.Client()->subWindowList())
        if (window != active) {
            EXPECT_FALSE(window->isMaximized());
        }
}

}  // namespace
}  // namespace app_test
