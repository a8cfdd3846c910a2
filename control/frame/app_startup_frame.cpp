// Start-up, last part: the main frame, and everything after the controller
// started: program text, stop key, preferences, tool library, layout,
// title, process id, quick home.

#include <QApplication>
#include <algorithm>
#include <filesystem>

#include "control/kernel/machine/control.h"
#include "control/kernel/exec/exec_services.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/core/settings_service.h"
#include "control/kernel/sim/sim_backend.h"
#include "control/panels/dialogs/qt_message_presenter.h"
#include "control/panels/frame/dlg_ctl_details.h"
#include "control/panels/frame/dlg_ctl_splash.h"
#include "control/panels/run_bar/btn_message.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/panels/run_bar/install_message_bar.h"
#include "control/panels/run_bar/qt_run_host.h"
#include "control/panels/run_bar/run_end_message.h"
#include "control/frame/tool_dialog_commands.h"
#include "control/frame/app_state.h"
#include "control/frame/app_strings.h"
#include "control/frame/atc_commands.h"
#include "control/frame/instance_channel.h"
#include "control/frame/keyboard_hook.h"
#include "control/frame/main_frame.h"
#include "control/frame/tool_library_port.h"
#include "control/frame/ui_wait.h"
#include "control/frame/wvdr32_app.h"
#include "control/services/common/message_box.h"
#include "control/services/machine/machine_config_info.h"
#include "control/services/extensions/host_access.h"
#include "platform/files/files.h"
#include "platform/log/logger.h"
#include "platform/profile/profile_file.h"
#include "ui/messages/message_ids.h"
#include "ui/text/qt_strings.h"

namespace fs = std::filesystem;

namespace {
// Milliseconds that FinishStartup waits between giving the frame the focus and showing the idle
// prompt.
constexpr uint32_t kSettleMs = 100;
}  // namespace

// The splash window is built on the first call and shown again by later ones, until DestroySplash
// drops it; a call after that builds a new one. With env_.showSplash off nothing is built, so
// m_pSplash may stay null, which DestroySplash accepts.
void CWVDR32App::ShowSplash() {
    if (!env_.showSplash) return;
    if (!m_pSplash) m_pSplash = std::make_unique<CDlgCtlSplash>();
    m_pSplash->ShowNow();
}

void CWVDR32App::DestroySplash() { m_pSplash.reset(); }

void CWVDR32App::InstallHostServices() {
    // A quit request is posted to the frame as the ID_APP_EXIT command and not carried out here,
    // so the caller gets control back before the frame acts on it. The frame is looked up at the
    // time of each request, not when this handler is installed.
    shell::set_host_quit_request(
        [] { ui::post_window_message(app_main_frame(), ui::WM_COMMAND, ui::make_wparam(ID_APP_EXIT, 0), 0); });
    KernelServices& services = kernel_services();
    // Programs run through the kernel's execution engine and run control.
    exec_install_services();
    run_install_services(services);
    sim_register_backend();
    services.postMainWindow = [](uint32_t message, uintptr_t wParam, intptr_t lParam) {
        ui::post_window_message(app_main_frame(), message, wParam, lParam);
    };
    services.showControllerInfo = [](const std::string& text) {
        CDlgCtlDetails details(app_main_frame());
        details.SetDetails(text);
        details.exec();
    };
    // The callback keeps a bare pointer to the application object, so it must not be called once
    // that object is gone.
    services.clearHomingInvalid = [this] { m_bHomingInvalid = 0; };
}

// The frame stays in a local pointer until OnCreate succeeds. On failure it is destroyed on
// return, and neither m_pMainWnd nor the pointer behind app_main_frame() has been set to it.
bool CWVDR32App::CreateMainFrame() {
    auto frame = std::make_unique<CMainFrame>(*this);
    if (!frame->OnCreate()) return false;
    m_pMainWnd = std::move(frame);
    set_app_main_frame(m_pMainWnd.get());
    // An existing presenter is replaced by one built on the new frame, and the message service is
    // told of the new object. A start without a presenter stays without one.
    if (m_presenter) {
        m_presenter = std::make_unique<QtMessagePresenter>(m_pMainWnd.get());
        shell::set_message_presenter(m_presenter.get());
    }
    m_activation = std::make_unique<ActivationServer>([this] {
        if (m_pMainWnd) m_pMainWnd->ActivateFromOtherInstance();
    });
    // Failing to listen costs only the activation by a second start, so start-up goes on after the
    // warning.
    if (!m_activation->Listen())
        platform::log_message(platform::LOG_WARNING, "A second start cannot bring this window to the front.");

    // From here on relative paths start at the data folder. If the change fails, the error is
    // dropped and the former working directory stays in force.
    std::error_code ignored;
    fs::current_path(m_strDataFolder, ignored);
    ShowSplash();
    return true;
}

// Puts together the paths and switches that LoadSavePreferences needs, afresh on each call. The
// folders and ini paths set by SetUpConfiguration must therefore be in place before it is called.
PreferenceFiles CWVDR32App::PreferenceLocations() const {
    int controllerCode = 0;
    m_pMachineInfo->GetControllerType(&controllerCode);
    PreferenceFiles files;
    files.userIni = m_userIni;
    files.configIni = m_configIni;
    files.modelIni = m_modelIni;
    files.securityFile = m_pMachineInfo->GetModelFolder() + "Security.dat";
    files.dataFolder = m_strDataFolder;
    files.modelDocsFolder = m_strModelDocsFolder;
    // The comparison ignores case, so "user" counts like "USER"; a different mode name gives
    // false.
    files.userModeDefault = platform::equals_nocase(m_pMachineInfo->GetDefaultUserMode(), "USER");
    files.stepController = controllerCode == shell::kControllerStep;
    files.latheEdition = shell::names_lathe_edition(m_strProgramName);
    return files;
}

// Leaves m_pToolLibrary null when no factory is set or the factory returns nothing, so later users
// of the pointer must allow for that. The factory that install_app_tooling sets has to be there
// before this runs.
void CWVDR32App::LoadToolLibrary() {
    if (!tool_library_factory()) return;  // the program runs without a tool library for now
    m_pToolLibrary = tool_library_factory()();
    if (!m_pToolLibrary) return;
    // With no Tools.INI found the path is empty. It is still handed to load_tool_library, and
    // further down it selects the configuration folder as the place to save.
    const std::string found = app_settings().FindMachineFile("Tools.INI").value_or(std::string());
    load_tool_library(*m_pToolLibrary, found);
    // A library that had no file is saved into the configuration folder.
    std::string configFolder;
    m_strToolLibPath = found.empty() ? GetConfigFolderPath(configFolder) + "Tools.INI" : found;
    // The library learns its file only after loading, and by then the path is settled: either the
    // file that was found or the new one in the configuration folder.
    m_pToolLibrary->UseFile(m_strToolLibPath);
    m_pToolLibrary->UseHelpFile(m_pMachineInfo->GetModelFolder() + m_pMachineInfo->GetHelpFileName());
}

// Needs the frame from CreateMainFrame and an existing m_pControl, since both are used without a
// test. The message bar comes before the operator windows, and the saved layout is applied only
// after the windows, commands and document kinds are installed.
void CWVDR32App::FinishStartup() {
    CMainFrame& frame = *m_pMainWnd;
    m_pControl->AttachProgram(kernel_services().programTextCreate());
    m_keyHook = std::make_unique<StopKeyFilter>([] { return app_main_frame(); });
    m_keyHook->Install();
    LoadSavePreferences(false, m_prefs, PreferenceLocations(), m_accessTable, Context(), m_dwAppFlags);
    LoadToolLibrary();
    m_pControl->PublishAll();
    m_pControl->PersistToolState(false);

    // The run message window comes first: the operator panel finds it, and
    // every run after this point reports to it.
    const MessageBarParts messageBar = install_message_bar(&frame, Context(), m_strDataFolder);
    frame.SetMessageBar(messageBar.bar);
    WireRunHost(*messageBar.host);
    const platform::ProfileFile display(m_configIni);
    messageBar.bar->MessageButton()->LoadColours(display.GetString("Display", "MsgForeColors", ""),
                                                 display.GetString("Display", "MsgBackColors", ""));
    // How a run ended, unless normally: told in a message box, an error
    // naming its line and column.
    messageBar.host->showProgramMessage = [](const std::string& text) {
        // The outcome is read when the message arrives, not when the callback is set, so the text
        // and icon are built from the outcome current at that moment.
        const RunEndMessage shown = run_end_message(text, run_last_outcome());
        shell::show_message(shown.text, shell::MB_OK | shown.icon);
    };
    // A missing operator window is logged and start-up continues with the rest.
    if (!frame.CreateBars()) platform::log_message(platform::LOG_ERROR, "An operator window could not be created.");
    install_atc_commands(frame, Context());
    // The callback keeps APP_WIZARD_OPEN in step with the dialog; while that bit is set, the frame
    // refuses to close.
    install_tool_dialog_commands(frame, Context(), m_pControl.get(),
                                 [this](bool open) { SetAppState(APP_WIZARD_OPEN, open); });
    InstallProgramDocuments();
    InstallDialogCommands();
    InstallEmulation();
    InstallMachine3D();
    StartAutomationServer();
    frame.SaveLoadLayout(false);
    OpenCommandLineProgram();
    frame.RestoreWorkspace(m_cmdInfo.OnTop != 0);
    OpenMachine3D();
    frame.repaint();
    frame.setWindowTitle(ui::qt_text(m_nProgram ? m_pMachineInfo->Get3DAppName() : m_pMachineInfo->GetAppName()));

    // The steps above run with APP_STARTING set. It is cleared before the settling delay and the
    // tip of the day, so whatever is handled during those already sees a started program.
    SetAppState(APP_STARTING, false);
    frame.activateWindow();
    frame.setFocus();
    PublishProcessId();
    shell::set_host_main_window(static_cast<uintptr_t>(frame.winId()));

    delay_with_messages(kSettleMs);
    frame.ShowIdlePrompt();
    const platform::ProfileFile profile(m_configIni);
    DestroySplash();
    if (env_.showTips) ShowTipOfTheDay(true);

    // Quick home works once: the value is read and at once written back as 0. If the file holds 1,
    // this start gets m_bQuickHome = 1, and the next one reads 0 unless something has set it
    // again. A simulation neither reads nor clears the value, so it is kept for a start with
    // another kind of controller.
    if (m_pControl->Context()->kind != KIND_SIMULATION) {
        m_bQuickHome = profile.GetInt("Settings", "QuickHome", 0);
        profile.WriteInt("Settings", "QuickHome", 0);
    }
    m_bHomingInvalid = 0;
    // Started only now, so the idle timer cannot fire during the steps above or the settling
    // delay.
    m_idleTimer.start();
    // Last, once the operator windows have settled in their places.
    OpenCommandLineEmulator();
}
