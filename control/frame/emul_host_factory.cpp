#include "control/frame/emul_host_factory.h"

#include "control/emulation/ui/emul_qt_host.h"
#include "control/emulation/ui/emul_session.h"
#include "control/frame/app_strings.h"
#include "control/frame/main_frame.h"
#include "control/frame/ui_wait.h"
#include "control/frame/wvdr32_app.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/frame/frame_client.h"
#include "control/panels/jog_panel/jog_bar.h"

std::unique_ptr<emul::EmulHost> make_emulation_host(CMainFrame& frame, std::function<void()> setHomingInvalid) {
    // The frame outlives the emulation's document, which its own frame
    // closes before the main frame goes; the operator windows may come and
    // go, so they are asked for at each use.
    emul::EmulHostWiring wiring;
    wiring.jogPanel = [&frame]() -> CDlgJog* { return frame.JogBar() ? frame.JogBar()->GetPanel() : nullptr; };
    wiring.messageBar = [&frame] { return frame.MessageBar(); };
    wiring.clientArea = [&frame]() -> QWidget* { return frame.Client(); };
    wiring.frameCommand = [&frame](unsigned command) { return frame.OnCommand(command); };
    wiring.wait = [](uint32_t ms) { return delay_with_messages(ms); };
    wiring.help = [&frame] { frame.OnCommand(ID_HELP_CONTENTS); };
    wiring.setHomingInvalid = std::move(setHomingInvalid);
    // A program the emulation opens comes up in the client area: the
    // emulation's own sub-window goes back in front of it.
    wiring.showEmulationFrame = [&frame] {
        if (frame.Emulation()) frame.Emulation()->Maximise();
    };
    // The simulated machine runs programs only where the frame's Run may.
    wiring.machineRunAllowed = [&frame] { return frame.RuleAllows(ID_RUN); };
    wiring.defaultFolder = [] {
        const CWVDR32App* app = CWVDR32App::Current();
        return app ? app->Preferences().defaultDir : std::string();
    };
    return std::make_unique<emul::QtEmulHost>(std::move(wiring));
}
