// The application's own commands that restart the program: Choose Machine
// (a restart on the chosen machine, in the edition it needs) and the
// On-Line and Simulation modes; and the help index.

#include "control/kernel/core/control_context.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/help/context_help.h"
#include "control/frame/app_state.h"
#include "control/frame/app_strings.h"
#include "control/frame/machine_chooser_dialog.h"
#include "control/frame/main_frame.h"
#include "control/frame/wvdr32_app.h"
#include "control/services/language/translate.h"
#include "control/services/machine/machine_config_info.h"
#include "control/services/machine/machine_selection.h"
#include "control/services/machine/multi_machine_mgr.h"
#include "platform/files/files.h"
#include "platform/profile/profile_file.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

constexpr const char* kModeQuestion =
    "If you change the Mode, the application will be restarted for the changes to take effect. Are you sure "
    "you want to change the Mode?";

}  // namespace

// Each command is given its action, its enabling rule and its check mark, in that order. The main
// window must exist already.
void CWVDR32App::InstallModeCommands() {
    CMainFrame& frame = *m_pMainWnd;
    frame.SetCommand(ID_HELP_INDEX, {[] { HelpService::Instance().OnHelpIndex(); }, {}, {}});
    frame.SetCommand(ID_CHOOSE_MACHINE,
                     {[this] { OnChooseMachine(); }, [&frame] { return frame.RuleAllows(ID_CHOOSE_MACHINE); }, {}});
    // Also false when there is no control context. The On-Line check mark and the Simulation
    // action therefore test Context() themselves, or a missing control would pass for one that is
    // on line.
    auto simulating = [this] { return Context() && Context()->kind == KIND_SIMULATION; };
    // Choosing the mode that is already active does nothing, so neither the question nor the
    // restart comes up.
    frame.SetCommand(ID_ON_LINE, {[this, simulating] {
                                      if (simulating()) ChangeMode(false);
                                  },
                                  [&frame] { return frame.RuleAllows(ID_ON_LINE); },
                                  [this, simulating] { return Context() && !simulating(); }});
    frame.SetCommand(ID_SIMULATION, {[this, simulating] {
                                         if (Context() && !simulating()) ChangeMode(true);
                                     },
                                     [&frame] { return frame.RuleAllows(ID_SIMULATION); }, simulating});
}

// No is the default button, and any answer but Yes leaves everything as it was. The mode is
// written to the configuration before the restart is requested: simulate true stores 1 and sets
// m_bRestartOnline to false.
void CWVDR32App::ChangeMode(bool simulate) {
    if (shell::message_box_tr(kModeQuestion, shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2) !=
        shell::IDYES)
        return;
    platform::ProfileFile(m_configIni).WriteInt("Settings", "RunOffline", simulate ? 1 : 0);
    m_bRestartOnline = !simulate;
    // The same edition starts again, in the new mode.
    SwitchProgram(m_strProgramName);
}

void CWVDR32App::OnChooseMachine() {
    if (!m_pMachineInfo) return;
    // A chooser supplied by the environment takes precedence. Otherwise the dialog is made at
    // first use and kept in m_chooser for later calls.
    if (!env_.machineChooser && !m_chooser) m_chooser = std::make_unique<QtMachineChooser>();
    shell::MachineChooser& chooser = env_.machineChooser ? *env_.machineChooser : *m_chooser;
    shell::CMultiMachineMgr machines(m_strDataFolder, m_userIni);
    bool changed = false;
    // Both a cancelled choice and picking the machine already in use end here without a restart.
    if (machines.Choose(m_pMachineInfo->GetConfigFolder(), changed, false, true, chooser) != shell::kChooseDone ||
        !changed)
        return;
    m_bRestartOtherMachine = true;
    shell::MachineConfigInfo chosen;
    // A description that cannot be read names no edition: this one starts again.
    if (chosen.Load(machines.GetSelectedPath()) != shell::kMachineLoaded) {
        SwitchProgram(m_strProgramName);
        return;
    }
    // An empty name means that the running edition suits the chosen machine, so the same program
    // starts again; otherwise the named edition takes over.
    const std::string other = shell::other_edition_for(chosen, m_strProgramName);
    SwitchProgram(other.empty() ? m_strProgramName : other);
}

// False as long as no machine description is loaded.
bool CWVDR32App::IsLathe() const {
    return m_pMachineInfo && shell::names_lathe_edition(m_pMachineInfo->GetMachineType());
}

// Gives the file named on the command line only if it is a program to open; a machine file or no
// name at all gives an empty string.
std::string CWVDR32App::CommandLineProgram() const {
    const std::string& file = m_cmdInfo.FileName;
    return file.empty() || shell::names_machine_file(file) ? std::string() : file;
}
