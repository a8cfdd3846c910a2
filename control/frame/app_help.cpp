// The help of the control program: the program folder holds the general
// page ("Mivo.htm") and, in "+<model>/", each model's help book; the active
// machine's description names its book.

#include "control/panels/help/context_help.h"
#include "control/frame/wvdr32_app.h"

void CWVDR32App::InstallHelp() {
    HelpService& help = HelpService::Instance();
    help.SetProgramFolder(m_strProgramFolder);
    help.SetMachineProvider([this]() -> std::optional<HelpMachine> {
        if (!m_pMachineInfo || m_pMachineInfo->GetModelName().empty()) return std::nullopt;
        const std::string file = m_nProgram ? m_pMachineInfo->Get3DHelpFileName() : m_pMachineInfo->GetHelpFileName();
        return HelpMachine{m_pMachineInfo->GetModelName(), file};
    });
}
