// The emulated control's place in the application: the folders and
// settings file its document uses, and its host over the main frame.

#include <QTimer>
#include <strings.h>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_host.h"
#include "control/emulation/ui/emul_qt_host.h"
#include "control/emulation/ui/emul_session.h"
#include "control/frame/emul_host_factory.h"
#include "control/frame/main_frame.h"
#include "control/frame/wvdr32_app.h"
#include "control/kernel/core/control_context.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/docking/dock_float.h"
#include "control/panels/machine_info/machine_info_view.h"
#include "control/panels/position/pos_all.h"
#include "control/panels/small_windows/dlg_logo.h"
#include "control/services/common/message_box.h"
#include "control/verify/ui/verify_frame.h"
#include "platform/profile/profile_file.h"

emul::EmulPaths CWVDR32App::EmulationPaths() const {
    emul::EmulPaths paths;
    paths.iniFile = m_strFanucIni;
    paths.emulFolder = m_strFanucFolder;
    paths.progFolder = m_strFanucProgFolder;
    paths.progPath = m_strFanucProgPath;
    paths.profile = m_configIni;
    return paths;
}

// Returns null without a main frame. The control is passed on only when the factory made a
// QtEmulHost; a host of another type is returned without it.
std::unique_ptr<emul::EmulHost> CWVDR32App::CreateEmulationHost() {
    CMainFrame* frame = MainFrame();
    if (!frame) return nullptr;
    // The mark the Home command and shut-down read: the machine counts as
    // not homed until the reference run's end clears it.
    auto host = make_emulation_host(*frame, [this] { m_bHomingInvalid = 1; });
    // The OFFSET and SYSTEM screens switch units and publish offsets on it.
    if (auto* qtHost = dynamic_cast<emul::QtEmulHost*>(host.get())) qtHost->SetControl(Control());
    return host;
}

// Registers how the emulator is made and opened; no session is built until the factory is called.
// The main window must exist already, and the callbacks keep this object and the frame by
// reference, so both must outlive them.
void CWVDR32App::InstallEmulation() {
    CMainFrame& frame = *m_pMainWnd;
    if (!HasEmulation()) return;
    frame.SetEmulationFactory([this, &frame](int program) -> std::shared_ptr<emul::EmulSession> {
        // A nonzero program number is stored before the session is made, because the session gets
        // the same settings file through EmulationPaths(). Zero keeps the stored number.
        if (program) platform::ProfileFile(m_strFanucIni).WriteInt("PROGRAM", "NAME", program);
        emul::EmulFrameWiring wiring;
        wiring.screen.hideMainBars = [&frame] {
            if (frame.PositionAllBar()) frame.PositionAllBar()->ShowBar(false);
            if (frame.MachineInfoBar()) frame.MachineInfoBar()->ShowBar(false);
        };
        wiring.screen.hideVerifyAndLogo = [&frame] {
            if (frame.VerifyBar()) frame.VerifyBar()->hide();
            if (frame.LogoWindow()) frame.LogoWindow()->hide();
        };
        // Looked up at each call, so a 3D window opened or closed during the session is taken into
        // account.
        wiring.window3d = [this] { return Machine3DEmulationWindow(); };
        // Unlike the line above, this is decided once: without a 3D pane at this moment, the tool
        // bar's callbacks stay unset for the whole session.
        WireEmulation3DToolBar(wiring.toolBar3d);
        wiring.running = [this] { return Context() && Context()->HasRunFlags(RUN_RUNNING); };
        wiring.refuse = [](const std::string& text) { shell::show_message(text, shell::MB_OK); };
        // Leaving runs after the close request has returned.
        wiring.closed = [&frame] { QTimer::singleShot(0, &frame, [&frame] { frame.OpenFanucEmulator(false); }); };
        const int layout = platform::ProfileFile(m_configIni).GetInt("Defaults", "FanucScreen", 0);
        return std::make_shared<emul::EmulSession>(EmulationPaths(), Context(), CreateEmulationHost(), frame.Client(),
                                                   layout, std::move(wiring));
    });
    frame.SetAction(ID_FANUC_SCREEN, [&frame] { frame.OpenFanucEmulator(true); });
    // Builds a command that exists only for a running session: it is disabled without one, and the
    // handler tests again before it reaches for the session's frame.
    auto emulationCommand = [&frame](unsigned id) {
        return CMainFrame::Command{[&frame, id] {
                                       if (frame.Emulation()) frame.Emulation()->Frame()->OnCommand(id);
                                   },
                                   [&frame] { return frame.Emulation() != nullptr; },
                                   {}};
    };
    frame.SetCommand(emul::CEmulFrame::kCommandClose, emulationCommand(emul::CEmulFrame::kCommandClose));
    frame.SetCommand(emul::CEmulFrame::kCommandColors, emulationCommand(emul::CEmulFrame::kCommandColors));
    // The opener ignores the path it is given. It returns null when the frame still has no session
    // after the attempt.
    m_docTemplates.Add({DocumentTemplates::kEmulatedControl, "Fanuc", [&frame](const std::string&) -> QWidget* {
                            frame.OpenFanucEmulator(true);
                            return frame.Emulation() ? frame.Emulation()->Frame() : nullptr;
                        }});
}

// Letter case is ignored, so "fanuc" opens the emulator too; any other word, or none, does
// nothing.
void CWVDR32App::OpenCommandLineEmulator() {
    if (m_pMainWnd && strcasecmp(m_cmdInfo.Emul.c_str(), "Fanuc") == 0) m_pMainWnd->OpenFanucEmulator(true);
}
