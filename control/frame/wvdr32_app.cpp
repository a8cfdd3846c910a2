// The application object itself: construction, the small services other
// parts call, the state word and the idle work.

#include "control/frame/wvdr32_app.h"
#include "control/frame/ui_wait.h"
#include "control/frame/automation_server.h"
#include "control/services/security/command_access_table.h"

#include <QApplication>
#include <QIcon>

#include "control/kernel/machine/control.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/settings_service.h"
#include "control/panels/dialogs/qt_message_presenter.h"
#include "control/panels/frame/dlg_ctl_splash.h"
#include "control/panels/frame/frame_ids.h"
#include "control/frame/app_process_info.h"
#include "control/frame/app_state.h"
#include "control/frame/app_strings.h"
#include "control/frame/instance_channel.h"
#include "control/frame/keyboard_hook.h"
#include "control/frame/machine_chooser_dialog.h"
#include "control/kernel/machine/sound_audio.h"
#include "control/frame/main_frame.h"
#include "control/panels/observers/info_manager.h"
#include "control/frame/program_autosave.h"
#include "control/frame/tool_library_port.h"
#include "control/editor/nc_documents.h"
#include "control/services/extensions/host_access.h"
#include "control/services/log/program_log.h"
#include "platform/time/clock.h"
#include "ui/messages/message_ids.h"
#include "ui/resources/bitmap_registry.h"

namespace {

CWVDR32App* g_current = nullptr;

constexpr int kIdleIntervalMs = 100;
// Idle counts up to this one always ask for more; after it the cycle ends.
constexpr int kLastAlwaysMoreCount = 10;
constexpr int kFocusCount = 5;
constexpr int kPublishPositionsCount = 9;
constexpr int kCommCheckCount = 10;
// One past kLastAlwaysMoreCount, which makes it the last call of a cycle. A job with a larger
// count would never run, as the cycle ends at 11.
constexpr int kAutoSaveCount = 11;

}  // namespace

CWVDR32App::CWVDR32App(AppEnvironment environment)
    : env_(std::move(environment)), m_pControl(std::make_unique<CControl>()), m_strProgramName(env_.programName) {
    shell::CCTLLog::GetInstance();
    // Counting from construction keeps the first autosave a full delay away.
    m_dwLastAutoSave = platform::tick_count();
    m_idleTimer.setInterval(kIdleIntervalMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &CWVDR32App::RunIdleCycle);
    g_current = this;
}

CWVDR32App::~CWVDR32App() {
    // Runs while the members are still alive and before the current-object pointer is cleared, so
    // shut-down code can use both.
    FrameworkExit();
    // A newer object may have taken the slot, and its pointer must survive this one's end.
    if (g_current == this) g_current = nullptr;
}

CWVDR32App* CWVDR32App::Current() { return g_current; }

int CWVDR32App::InitApplication() {
    QCoreApplication::setApplicationName("Corvane CNC");
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ui::load_bitmap(panels::IDB_APP_ICON))));
    // The quit flag is static and outlives an application object. Left set by an earlier run, it
    // would make delay_with_messages return 0 at once.
    clear_quit_request();
    return QCoreApplication::instance() ? 1 : 0;
}

CMainFrame* CWVDR32App::MainFrame() const { return m_pMainWnd.get(); }

// A context counts only once its `ops` is set; before that callers get null and must test for it.
ControlContext* CWVDR32App::Context() const {
    if (!m_pControl) return nullptr;
    ControlContext* ctx = m_pControl->Context();
    return ctx && ctx->ops ? ctx : nullptr;
}

void CWVDR32App::SetAppState(uint32_t bits, bool on) {
    m_dwState = on ? (m_dwState | bits) : (m_dwState & ~bits);
    // The settings service has to follow this bit. Changing m_dwState directly would leave its
    // writes in the former mode.
    if (bits & APP_NO_SETTING_WRITES) app_settings().SetWritesSuppressed(on);
}

void CWVDR32App::FrameClosed() {
    m_bFrameClosed = true;
    QCoreApplication::exit(0);
}

bool CWVDR32App::CommandAllowed(unsigned id) const { return shell::command_allowed_rule(m_accessTable, id); }

int CWVDR32App::RegisterThreadHandle(ThreadHandle handle) { return m_threads.Register(std::move(handle)); }

// Ends this program by posting the frame's exit command, not by closing anything here. Without a
// main window only the name and the state bit change.
void CWVDR32App::SwitchProgram(const std::string& programName) {
    m_strProgramName = programName;
    if (m_pMainWnd) ui::post_window_message(m_pMainWnd.get(), ui::WM_COMMAND, ui::make_wparam(ID_APP_EXIT, 0), 0);
    SetAppState(APP_START_OTHER_PROGRAM, true);
}

void CWVDR32App::SetInfoMode(int mode) {
    shell::set_host_run_mode(mode);
    if (m_pMainWnd) m_pMainWnd->Observers().SetMode(Context(), mode);
}

// Gives the folder both in `out` and as the result; with no machine description both are empty,
// whatever `out` held before.
std::string CWVDR32App::GetConfigFolderPath(std::string& out) const {
    out = m_pMachineInfo ? m_pMachineInfo->GetConfigFolder() : std::string();
    return out;
}

void CWVDR32App::SetAppFlag(uint32_t bits, bool on) {
    m_dwAppFlags = on ? (m_dwAppFlags | bits) : (m_dwAppFlags & ~bits);
}

int CWVDR32App::PublishProcessId() { return publish_process_id(m_bFanuc != 0, m_nProgram == 0); }

// One cycle makes twelve calls, counts 0 to 11: OnIdle asks for more up to 10 and stops at 11.
void CWVDR32App::RunIdleCycle() {
    for (int count = 0; OnIdle(count); ++count) {}
}

bool CWVDR32App::OnIdle(int count) {
    // The framework's own idle work: command states and status panes.
    if (count == 0 && m_pMainWnd) m_pMainWnd->UpdateCommandStates();
    bool more = count <= kLastAlwaysMoreCount;
    ControlContext* ctx = Context();
    switch (count) {
    case kFocusCount:
        // The frame takes the focus only when it is the active window, no widget has the focus and
        // no widget grabs the mouse, so typing in a field or a drag is not disturbed.
        if (m_pMainWnd && QApplication::activeWindow() == m_pMainWnd.get() && !QApplication::focusWidget() &&
            !QWidget::mouseGrabber())
            m_pMainWnd->setFocus();
        break;
    case kPublishPositionsCount:
        if (ctx && !ctx->HasRunFlags(RUN_RUNNING)) ctl_publish_positions_if_changed(ctx);
        break;
    case kCommCheckCount:
        // The connection is tested only when a check is due; a failed test ends the program
        // through the frame's exit command.
        if (ctx && ctl_comm_check_due(ctx) && !ctl_check_comm(ctx) && m_pMainWnd)
            ui::post_window_message(m_pMainWnd.get(), ui::WM_COMMAND, ui::make_wparam(ID_APP_EXIT, 0), 0);
        break;
    case kAutoSaveCount: {
        // The delay counts in minutes: 5 gives 5 * 60000 = 300000 ms. The unsigned sum wraps at 32
        // bits, so a plain >= would misjudge a due time past the wrap.
        const uint32_t due = m_dwLastAutoSave + static_cast<uint32_t>(m_prefs.autoSaveDelay) * 60000u;
        // Without a controller context autosave still runs. A running program holds it back, and
        // it stays due for a later cycle.
        if (m_prefs.autoSave && !(ctx && ctx->HasRunFlags(RUN_RUNNING)) &&
            platform::tick_not_before(platform::tick_count(), due)) {
            // Restarted before the save, so the next wait counts from here however the save ends.
            m_dwLastAutoSave = platform::tick_count();
            autosave_programs(NCDocuments::Instance(), AutosaveStatus(m_prefs.promptBeforeSave != 0));
        }
        more = false;
        break;
    }
    default: break;
    }
    if (m_pMainWnd) m_pMainWnd->OnIdleRefresh(count);
    return more;
}
