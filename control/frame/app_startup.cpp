// Start-up, first part: language, installation settings, user folders, the
// single instance, the command line, the log and the machine.

#include <QGuiApplication>
#include <filesystem>

#include "control/kernel/machine/control.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/sound_audio.h"
#include "control/kernel/machine/sound_thread.h"
#include "control/panels/dialogs/qt_message_presenter.h"
#include "control/panels/fields/display_settings.h"
#include "control/panels/frame/dlg_ctl_splash.h"
#include "control/panels/frame/frame_utils.h"
#include "control/frame/app_process_info.h"
#include "control/frame/app_state.h"
#include "control/frame/app_strings.h"
#include "control/frame/app_tooling.h"
#include "control/frame/instance_channel.h"
#include "control/frame/machine_chooser_dialog.h"
#include "control/frame/main_frame.h"
#include "control/frame/wvdr32_app.h"
#include "control/services/cmdline/command_line_startup.h"
#include "control/services/cmdline/saved_argv.h"
#include "control/services/common/string_table.h"
#include "control/services/folders/user_folders.h"
#include "control/services/kernel_bridge/shell_kernel_services.h"
#include "control/services/language/translate.h"
#include "control/services/log/program_log.h"
#include "control/services/machine/machine_selection.h"
#include "control/services/sound/machine_audio.h"
#include "ui/controls/label_mnemonics.h"
#include "platform/files/files.h"
#include "platform/profile/profile_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLanguageBaseName = "MIVO";
constexpr const char* kOptionalResourceLibrary = "RuzuVid.dll";
constexpr const char* kLatheResourceLibrary = "LatheRes.dll";

// Models of the machine family that always run in the base edition.
constexpr const char* kBaseEditionModels[] = {"PELLWICK", "TARKELIX", "ORVALO", "Vemmo", "Ostrel", "Vettra"};

// Where a start that finds another instance running logs missing texts, so
// that it leaves the running instance's log alone.
std::string second_start_language_log() {
    fs::path path = shell::instance_lock_path("MivoSecondStart");
    path.replace_extension(".ERR");
    return path.string();
}

bool both_mouse_buttons_down() {
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    return (buttons & Qt::LeftButton) && (buttons & Qt::RightButton);
}

}  // namespace

int CWVDR32App::Abandon() {
    DestroySplash();
    return 0;
}

int CWVDR32App::InitInstance() {
    register_app_strings();
    // Every window's labels show their "&" marks as mnemonics, not as text.
    if (QCoreApplication* app = QCoreApplication::instance()) ui::install_label_mnemonics(*app);
    if (env_.qtMessageBoxes) {
        m_presenter = std::make_unique<QtMessagePresenter>();
        shell::set_message_presenter(m_presenter.get());
    }
    // The order matters: the language first (every message after it is
    // translated), the user's folders before the lock (the lock's message
    // needs no machine), the log once the data folder is known, the machine
    // before its settings, the frame before the controller (the controller's
    // prompts and windows need a parent).
    if (!OpenLanguageAndFolders()) return Abandon();
    SetAppState(APP_STARTING, true);
    if (!TakeInstanceLock()) return Abandon();
    if (!ApplyCommandLine()) return Abandon();
    StartServices();
    if (!SelectMachine()) return Abandon();
    if (!SetUpConfiguration()) return Abandon();
    if (!CreateMainFrame()) return Abandon();
    if (!StartController(m_bOffline)) return Abandon();
    FinishStartup();
    return 1;
}

bool CWVDR32App::OpenLanguageAndFolders() {
    m_strProgramFolder = platform::add_trailing_separator(env_.programFolder);
    // Without waiting: a second start must not clear the running one's log of missing texts.
    m_mutex = shell::InstanceLock::acquire(shell::kAppMutexName, 0);
    shell::init_language(m_strProgramFolder + kLanguageBaseName, m_mutex ? "" : second_start_language_log());

    const platform::ProfileFile mivo(m_strProgramFolder + "Mivo.INI");
    m_bAllUsers = mivo.GetInt("General", "AllUsers", 0);
    m_nProgram = mivo.GetInt("General", "Program", 0) ? 1 : 0;
    m_bFanuc = mivo.GetInt("General", "Fanuc", 0);
    m_strTitle = std::string(m_nProgram ? "Skarvel" : "Brennic") +
                 (m_bFanuc ? " for Corvane CNC & Fanuc emulator" : " for Corvane CNC");
    set_motion_edition(m_nProgram);

    ShowSplash();
    if (m_pSplash) m_pSplash->hide();

    const shell::SystemFolders& system = env_.systemFolders;
    if (!m_bAllUsers) {
        const int deployed = shell::deploy_user_data(m_strTitle, m_strProgramFolder, true, system);
        if (deployed < 0) return false;
        m_bFreshlyDeployed = deployed == 1;
    } else if (!shell::check_common_folders(m_strTitle, true, system)) {
        return false;
    }
    m_strDocumentsFolder = shell::get_documents_folder(m_strTitle, m_bAllUsers != 0, system);
    m_strDataFolder = shell::get_data_folder(m_strTitle, m_bAllUsers != 0, system);
    if (m_strDocumentsFolder.empty() || m_strDataFolder.empty()) return false;
    m_userIni = m_strDataFolder + "App.ini";
    // Every managed field reads its decimals from here, the first ones long before the frame exists.
    set_user_settings_file(m_userIni);
    return true;
}

bool CWVDR32App::TakeInstanceLock() {
    const bool heldFromStart = static_cast<bool>(m_mutex);
    if (!m_mutex) m_mutex = shell::InstanceLock::acquire(shell::kAppMutexName, env_.instanceWaitMs);
    if (!m_mutex) {
        shell::message_box_res(shell::IDS_ALREADY_RUNNING, shell::MB_OK | shell::MB_ICONINFORMATION);
        request_activation();
        return false;
    }
    // The other instance ended while this one waited: the log of missing texts is ours now.
    if (!heldFromStart) shell::init_language(m_strProgramFolder + kLanguageBaseName);
    shell::set_language_data_folder(m_strDataFolder);
    return true;
}

bool CWVDR32App::ApplyCommandLine() {
    // The main window stays hidden until its layout is restored.
    m_cmdInfo = shell::parse_command_line(env_.arguments, m_strDocumentsFolder);
    const shell::CommandLineContext context{m_userIni, m_strProgramFolder, m_strProgramName};
    if (shell::handle_command_line(m_cmdInfo, context) != shell::CommandLineAction::go_on) return false;
    // Kept before the machine is chosen: a machine of the other edition hands
    // the start over at once, and that start keeps these switches too.
    std::vector<std::string> words{m_strProgramName};
    words.insert(words.end(), env_.arguments.begin(), env_.arguments.end());
    shell::save_argv(words);
    return true;
}

void CWVDR32App::StartServices() {
    SetAppState(APP_OLE_READY, true);
    shell::CCTLLog::GetInstance().Init(m_strDataFolder);
    log_os_version();
    shell::install_shell_kernel_services(kernel_services(), m_userIni);
    InstallHostServices();
    install_app_tooling(*this);
    if (env_.installEditionTooling) env_.installEditionTooling();
    InstallHelp();
    m_audio = make_machine_audio();
    sound_set_audio(m_audio.get());
    load_resource_dll(shell::names_lathe_edition(m_strProgramName) ? kLatheResourceLibrary : kOptionalResourceLibrary);
}

bool CWVDR32App::SelectMachine() {
    if (!env_.machineChooser) m_chooser = std::make_unique<QtMachineChooser>();
    shell::MachineChooser& chooser = env_.machineChooser ? *env_.machineChooser : *m_chooser;
    const shell::MachineSelectionInput input{m_strDataFolder, m_strProgramFolder, m_userIni, m_cmdInfo.FileName,
                                             both_mouse_buttons_down()};
    if (!shell::SelectMachineConfiguration(input, chooser, m_pMachineInfo)) {
        shell::message_box_res(shell::IDS_NO_MACHINE_CONFIGS, shell::MB_OK | shell::MB_ICONERROR);
        return false;
    }
    for (const char* model : kBaseEditionModels) {
        if (platform::equals_nocase(m_pMachineInfo->GetModelName(), model)) {
            m_nProgram = 0;
            set_motion_edition(0);
        }
    }
    const std::string otherEdition = shell::other_edition_for(*m_pMachineInfo, m_strProgramName);
    if (!otherEdition.empty()) {
        SwitchProgram(otherEdition);
        return false;
    }
    return true;
}
