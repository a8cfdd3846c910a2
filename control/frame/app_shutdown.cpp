// Shut-down: quick-home mark, stop key, exit event, controller, tool state,
// preferences, libraries, worker threads, log, and the start of another
// program when one was asked for.

#include <filesystem>

#include "control/kernel/run/chain.h"
#include "control/kernel/machine/control.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/sound_audio.h"
#include "control/kernel/machine/sound_thread.h"
#include "control/panels/dialogs/qt_message_presenter.h"
#include "control/panels/frame/dlg_ctl_splash.h"
#include "control/frame/restart_command.h"
#include "control/frame/app_state.h"
#include "control/frame/instance_channel.h"
#include "control/frame/keyboard_hook.h"
#include "control/frame/main_frame.h"
#include "control/frame/tool_library_port.h"
#include "control/frame/wvdr32_app.h"
#include "control/services/cmdline/process_start.h"
#include "control/services/cmdline/saved_argv.h"
#include "platform/log/safe_format.h"
#include "control/services/extensions/host_access.h"
#include "control/services/language/translate.h"
#include "control/services/log/program_log.h"
#include "platform/log/logger.h"
#include "platform/profile/profile_file.h"
#include "platform/sync/app_exit.h"

namespace fs = std::filesystem;

namespace {
constexpr uint32_t kThreadWaitMs = 10000;
}  // namespace

int CWVDR32App::ExitInstance() {
    m_idleTimer.stop();
    chain_set_documents({});  // its hooks reach into the frame
    // The operator windows read the controller's context and its position
    // server: they go (their thread first) before the controller does.
    if (m_pMainWnd) m_pMainWnd->DestroyOperatorWindows();
    if (!(m_dwState & APP_OLE_READY)) {
        FrameworkExit();
        return 0;
    }
    StoreQuickHome();
    if (m_keyHook) m_keyHook->Remove();
    platform::app_exit_event().set();
    platform::log_message(platform::LOG_VERBOSE, "Shutting down: application exit event set.");

    std::error_code ignored;
    const fs::path previous = fs::current_path(ignored);
    if (!(m_dwState & APP_STARTING)) {
        fs::current_path(m_pMachineInfo->GetConfigFolder(), ignored);
        ShutDownController();
    }
    // The 3D machine reads the controller's context: it lets it go first.
    ReleaseMachine3D();
    m_pControl.reset();
    // The sound thread lets the output go before it is destroyed here.
    sound_set_audio(nullptr);
    m_audio.reset();
    if (!previous.empty()) fs::current_path(previous, ignored);
    m_plainLibraries.clear();
    m_resourceLibrary = platform::DynamicLibrary();
    // The restart at the end passes on some of the words.
    const std::vector<std::string> startWords = shell::get_saved_argv();
    shell::clear_saved_argv();

    if (const int running = m_threads.WaitAll(kThreadWaitMs))
        platform::log_printf(platform::LOG_WARNING, "%d worker threads did not end in time.", running);
    shell::CCTLLog::GetInstance().Shutdown();
    if (m_dwState & APP_START_OTHER_PROGRAM) StartOtherProgram(startWords);
    FrameworkExit();
    return 0;
}

void CWVDR32App::StoreQuickHome() {
    const ControlContext* ctx = m_pControl ? m_pControl->Context() : nullptr;
    if (!ctx || ctx->kind == KIND_SIMULATION || m_bHomingInvalid || m_configIni.empty()) return;
    if (ctx->HasRunFlags(RUN_HOMED) || m_bQuickHome)
        platform::ProfileFile(m_configIni).WriteInt("Settings", "QuickHome", 1);
}

void CWVDR32App::ShutDownController() {
    ControlContext* ctx = Context();
    if (ctx) {
        SetAppState(APP_CLOSING_CONTROLLER, true);
        m_pControl->PersistToolState(true);
        ctl_shutdown(ctx);
        platform::log_message(platform::LOG_VERBOSE, "Shutting down: controller stopped.");
        LoadSavePreferences(true, m_prefs, PreferenceLocations(), m_accessTable, ctx, m_dwAppFlags);
        if (ctx->program) kernel_services().programTextDestroy(ctx->program);
        m_pControl->AttachProgram(nullptr);
    }
    if (m_pToolLibrary && m_pToolLibrary->IsModified()) m_pToolLibrary->Save(m_strToolLibPath);
}

void CWVDR32App::StartOtherProgram(const std::vector<std::string>& startWords) {
    const std::string program = shell::program_file_name(m_strProgramFolder, m_strProgramName);
    std::string error;
    // The new run starts as this one did (offline, no spindle, ...), on what changed.
    const std::string command = shell::restart_command(program, startWords, !m_bRestartOnline, !m_bRestartOtherMachine);
    if (shell::start_restart_launcher(m_strProgramFolder, shell::restart_arguments(command, false), &error) == 0)
        return;
    std::string format = "Error running Restart Helper App: %s\nYou must manually restart the application.";
    shell::translate_app_string(format);
    shell::show_message(platform::format_message(format, {error}), shell::MB_OK | shell::MB_ICONERROR);
}

void CWVDR32App::FrameworkExit() {
    m_idleTimer.stop();
    if (m_keyHook) m_keyHook->Remove();
    m_keyHook.reset();
    m_activation.reset();
    if (m_pMainWnd) {
        // Process-wide hooks that point at this application's frame.
        shell::set_host_main_window(0);
        shell::set_host_quit_request({});
        if (app_main_frame() == m_pMainWnd.get()) set_app_main_frame(nullptr);
        m_pMainWnd.reset();
    }
    DestroySplash();
    if (m_presenter) {
        shell::set_message_presenter(nullptr);
        m_presenter.reset();
    }
}
