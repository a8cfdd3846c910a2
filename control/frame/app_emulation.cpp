// The emulated control's place in the application: the folders and
// settings file its document uses, and its host over the main frame.

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_host.h"
#include "control/frame/emul_host_factory.h"
#include "control/frame/main_frame.h"
#include "control/frame/wvdr32_app.h"

emul::EmulPaths CWVDR32App::EmulationPaths() const {
    emul::EmulPaths paths;
    paths.iniFile = m_strFanucIni;
    paths.emulFolder = m_strFanucFolder;
    paths.progFolder = m_strFanucProgFolder;
    paths.progPath = m_strFanucProgPath;
    paths.profile = m_configIni;
    return paths;
}

std::unique_ptr<emul::EmulHost> CWVDR32App::CreateEmulationHost() {
    CMainFrame* frame = MainFrame();
    if (!frame) return nullptr;
    // The mark the Home command and shut-down read: the machine counts as
    // not homed until the reference run's end clears it.
    return make_emulation_host(*frame, [this] { m_bHomingInvalid = 1; });
}
