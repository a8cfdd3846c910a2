// Starting the machine controller: the configured type online, the
// simulation offline; on failure the operator may try again, continue with
// the simulation or give up.

#include <filesystem>

#include "control/kernel/machine/control.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/settings_service.h"
#include "control/panels/frame/dlg_ctl_init.h"
#include "control/panels/frame/dlg_ctl_splash.h"
#include "control/frame/main_frame.h"
#include "control/frame/wvdr32_app.h"
#include "platform/log/logger.h"
#include "platform/profile/profile_file.h"

namespace fs = std::filesystem;

int CWVDR32App::AskControllerInit() {
    // When the environment supplies this hook, its answer replaces the dialog and must use the
    // same result codes.
    if (env_.askControllerInit) return env_.askControllerInit(m_pMainWnd.get());
    CDlgCtlInit prompt(m_pSplash ? static_cast<QWidget*>(m_pSplash.get()) : m_pMainWnd.get());
    return prompt.exec();
}

// Tries until a controller starts (1) or the operator gives up (0). The configured type stays in
// code, so a retry uses the same one.
int CWVDR32App::StartController(bool offline) {
    int code = 0;
    m_pMachineInfo->GetControllerType(&code);
    for (;;) {
        std::error_code ignored;
        // The error_code overload keeps a missing folder from throwing; the start is then
        // attempted from the current folder.
        fs::current_path(m_pMachineInfo->GetConfigFolder(), ignored);
        // Configured type 3 gives 3 and 0 online, but 0 and 3 offline, so the configured type is
        // still known during simulation.
        m_nControllerType = offline ? 0 : code;
        m_nOfflineControllerType = offline ? code : 0;
        if (ctl_init(m_pControl->Context(), m_nControllerType)) {
            m_bOffline = offline;
            return 1;
        }
        platform::log_printf(platform::LOG_ERROR, "Controller type %d could not be started.", m_nControllerType);
        const int answer = AskControllerInit();
        if (m_pSplash) m_pSplash->repaint();
        if (answer == CDlgCtlInit::kSimulate) {
            // The choice is stored before the simulation is tried on the next pass. If that fails
            // too, the operator is asked again.
            app_settings().SelectSettingsLayers(true);
            platform::ProfileFile(m_configIni).WriteInt("Settings", "RunOffline", 1);
            offline = true;
        } else if (answer != CDlgCtlInit::kRetry) {
            return 0;
        }
    }
}
