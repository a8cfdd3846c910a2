// The application's dialog commands: Preferences, About, Tip of the Day and
// Save a Copy of Current Configuration; the tip at start-up; and the
// automation server, which lets other programs drive this one.

#include <QApplication>
#include <QDBusConnection>
#include <QPointer>
#include <filesystem>

#include "control/kernel/machine/control.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/settings_service.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/dialogs/dlg_password.h"
#include "control/panels/frame/frame_utils.h"
#include "control/panels/observers/info_display.h"
#include "control/panels/observers/info_manager.h"
#include "control/panels/small_windows/dlg_edit1.h"
#include "control/panels/small_windows/tip_dlg.h"
#include "control/frame/app_strings.h"
#include "control/frame/automation_server.h"
#include "control/frame/dlg_about.h"
#include "control/frame/dlg_prefs.h"
#include "control/frame/main_frame.h"
#include "control/frame/wvdr32_app.h"
#include "control/editor/nc_child_frame.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_documents.h"
#include "control/services/language/language_file.h"
#include "control/services/language/translate.h"
#include "control/services/log/program_log.h"
#include "control/services/machine/machine_selection.h"
#include "control/services/security/admin_password.h"
#include "platform/files/files.h"
#include "platform/log/logger.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace fs = std::filesystem;

namespace {

enum : unsigned {
    IDS_NOT_AUTHORIZED = 2016,
};

// Drops blanks and tabs at both ends; text with nothing else in it gives an empty string. For "
// M12 " the first kept position is 2 and the last is 4, so 4 - 2 + 1 = 3 characters are taken.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// OK of the Preferences sheet, into the running program.
class AppPrefsSink : public PrefsSink {
public:
    // The sink keeps references to the preferences, the access table and the frame, so it must not
    // outlive them; OnPreferences makes it on the stack for a single apply_preferences call. ctx
    // may be null, and the setters that need it then do nothing.
    AppPrefsSink(ControlContext* ctx, AppPreferences& prefs, shell::CommandAccessTable& access, CMainFrame& frame)
        : ctx_(ctx), prefs_(prefs), access_(access), frame_(frame) {}

    void ReplaceRunFlags(uint32_t flags) override {
        if (ctx_) ctl_replace_run_flags(ctx_, flags);
    }
    void SetSoftOverridesOff(bool off) override {
        if (ctx_) ctl_set_state_flags(ctx_, STATE_SOFT_OVERRIDES_OFF, off ? 1 : 0);
    }
    // The settings service is shared and has one current section. The old section name is copied
    // first and put back after the write, or later reads by other code would go to "Settings".
    void WriteEnableSoftwareOverrides(int value) override {
        SettingsService& settings = app_settings();
        const std::string section = settings.SettingSection();
        settings.SetSettingSection("Settings");
        settings.WriteSettingInt("EnableSoftwareOverrides", value);
        settings.SetSettingSection(section.c_str());
    }
    // The assignment replaces the preferences as a whole, so the backup folder and the initial
    // mode are saved before it and put back after it. Those two have setters of their own,
    // SetBackupFolder and SetAccess. Syntax display and colors go to the editor's shared settings
    // instead of prefs_.
    void SetEditor(const AppPreferences& editor, int colorEditor, const CodeColorTable& colors) override {
        const std::string backups = prefs_.autoSaveDir;
        const int initialMode = prefs_.initialMode;
        prefs_ = editor;
        prefs_.autoSaveDir = backups;
        prefs_.initialMode = initialMode;
        editor_settings().showSyntax = colorEditor;
        nc_code_colors() = colors;
    }
    void SetCurrentFolder(const std::string& folder) override {
        // Programs named without a folder (M22 data files among them) are
        // found here from now on.
        std::error_code error;
        // This changes the working folder of the whole process. An empty name leaves it alone, and
        // a failure does not throw: it is logged and the old folder stays in force.
        if (!folder.empty()) fs::current_path(folder, error);
        if (error)
            platform::log_message(platform::LOG_WARNING, "The default program folder cannot be entered: " + folder);
    }
    // The table is copied before the administrator mode is set, so adminMode has the last word
    // over anything the copy brings along.
    void SetAccess(const shell::CommandAccessTable& table, int adminMode, int initialMode) override {
        access_.CopyFrom(table);
        access_.SetAllowAll(adminMode);
        prefs_.initialMode = initialMode;
    }
    void SetBackupFolder(const std::string& folder) override { prefs_.autoSaveDir = folder; }
    void SetOptionNoZeroConfirm(bool on) override {
        if (ctx_) ctl_set_option_flags(ctx_, OPTION_NO_ZERO_CONFIRM, on ? 1 : 0);
    }
    void SetMasks(uint32_t faultMask, uint32_t logMask) override {
        shell::CCTLLog& log = shell::CCTLLog::GetInstance();
        log.SetFaultMask(faultMask);
        log.SetLogMask(logMask);
    }
    void NotifyWindows() override { frame_.SendToDescendants(ui::UWM_PREFERENCES_CHANGED, 0, 0); }

private:
    ControlContext* ctx_;
    AppPreferences& prefs_;
    shell::CommandAccessTable& access_;
    CMainFrame& frame_;
};

// The automation server's view of the running program.
class AppAutomationHost : public AutomationHost {
public:
    // The frame is held in a QPointer, which turns null when the window is destroyed. Requests may
    // still arrive after that, so the methods that use the frame test it first.
    explicit AppAutomationHost(CMainFrame& frame) : frame_(&frame) {}

    bool MainWindowVisible() const override { return frame_ && frame_->isVisible(); }
    // Hiding also hides the frame's visible top-level children, such as open dialogs, and records
    // them so that showing brings back just those. Windows that were already hidden are not
    // recorded and stay hidden. A recorded window that is deleted in the meantime leaves a null
    // QPointer and is skipped.
    void ShowMainWindow(bool show) override {
        if (!frame_) return;
        if (show) {
            frame_->show();
            for (const QPointer<QWidget>& popup : hiddenPopups_)
                if (popup) popup->show();
            hiddenPopups_.clear();
            return;
        }
        // isWindow() picks out separate windows; widgets embedded in the frame disappear with it
        // and need no record.
        for (QWidget* child : frame_->findChildren<QWidget*>())
            if (child->isWindow() && child->isVisible()) {
                hiddenPopups_.push_back(child);
                child->hide();
            }
        frame_->hide();
    }
    // A mode without a counterpart here, like a missing frame, is reported as idle.
    int AppState() const override {
        if (!frame_) return kAutomationIdle;
        switch (frame_->Observers().Mode()) {
        case INFO_MODE_RUN: return kAutomationRun;
        case INFO_MODE_MDI: return kAutomationMdi;
        case INFO_MODE_VERIFY: return kAutomationVerify;
        default: return kAutomationIdle;
        }
    }
    // The window's address serves as the program's id, and CloseProgram takes it back. Windows
    // without a document are left out. A program counts as running when its document says so or
    // when it is the one RunningDocument() names.
    std::vector<Program> Programs() const override {
        std::vector<Program> programs;
        for (CMDIOwnerDrawChildWnd* window : NCDocuments::Instance().Frames()) {
            CNCDoc* doc = window->Document();
            if (!doc) continue;
            programs.push_back({window, doc->PathName(), doc->IsRunning() || doc == CNCDoc::RunningDocument()});
        }
        return programs;
    }
    bool OpenProgram(const std::string& path) override {
        return NCDocuments::Instance().OpenDocumentFile(path) != nullptr;
    }
    // The id is only compared with the open frames and never dereferenced, so one that matches no
    // frame does nothing.
    void CloseProgram(const void* id) override {
        for (CMDIOwnerDrawChildWnd* window : NCDocuments::Instance().Frames())
            if (window == id) {
                // Unsaved changes are given up: the document no longer counts as modified by the
                // time its frame is closed.
                window->Document()->SetModifiedFlag(false);
                NCDocuments::CloseFrame(window);
                // Leaves the loop at once, since closing a frame may change the list being walked.
                return;
            }
    }
    // The exit command is posted, not run here, so the caller's request can return before the
    // program starts to close.
    void Quit() override {
        if (frame_) ui::post_window_message(frame_, ui::WM_COMMAND, ui::make_wparam(ID_APP_EXIT, 0), 0);
    }

private:
    QPointer<CMainFrame> frame_;
    std::vector<QPointer<QWidget>> hiddenPopups_;
};

}  // namespace

// The main window must exist already, since it is used without a test. The menu's tip command
// passes false, which shows the tip whatever the start-up setting says.
void CWVDR32App::InstallDialogCommands() {
    CMainFrame& frame = *m_pMainWnd;
    add_preferences_strings();
    frame.SetAction(ID_PREFERENCES, [this] { OnPreferences(); });
    frame.SetCommand(ID_APP_ABOUT, {[this] { OnAbout(); }, {}, {}});
    frame.SetCommand(ID_TIP_OF_THE_DAY, {[this] { ShowTipOfTheDay(false); }, {}, {}});
    frame.SetAction(ID_SAVE_CONFIG_COPY, [this] { OnSaveConfigCopy(); });
}

// The sheet edits a copy of the values while the originals are kept, and apply_preferences gets
// both along with a sink that carries them into the program. The sink is made only after OK, so
// cancelling the sheet applies none of the edited values.
void CWVDR32App::OnPreferences() {
    CMainFrame* frame = m_pMainWnd.get();
    ControlContext* ctx = Context();
    auto askPassword = [this, frame] {
        QtPasswordDialogs dialogs(frame);
        return shell::ask_admin_password(dialogs, m_modelIni) == 1;
    };
    // A user without access must first accept the warning and then give the password. The || stops
    // at a cancelled warning, so the password is not asked for in that case.
    if (!m_accessTable.IsAllowed(ID_PREFERENCES)) {
        if (shell::message_box_res(IDS_NOT_AUTHORIZED, shell::MB_OKCANCEL | shell::MB_ICONWARNING) != shell::IDOK ||
            !askPassword())
            return;
        // This takes effect before the sheet opens and is not undone if the sheet is then
        // cancelled.
        m_accessTable.SetAllowAll(1);
    }
    PrefsSources sources;
    sources.ctx = ctx;
    sources.prefs = &m_prefs;
    sources.access = &m_accessTable;
    sources.colorEditor = editor_settings().showSyntax;
    sources.colors = &nc_code_colors();
    sources.faultMask = shell::CCTLLog::GetInstance().GetFaultMask();
    sources.logMask = shell::CCTLLog::GetInstance().GetLogMask();
    const PrefsValues current = read_preferences(sources);
    PrefsValues edited = current;
    auto changePassword = [this, frame] {
        QtPasswordDialogs dialogs(frame);
        shell::change_admin_password(dialogs, m_modelIni);
    };
    if (!open_preferences(edited, askPassword, frame, changePassword)) return;
    AppPrefsSink sink(ctx, m_prefs, m_accessTable, *frame);
    // The run flags are read now, after the sheet has closed, because they may have changed while
    // it was open. Without a control context they count as 0.
    apply_preferences(edited, current, ctx ? ctx->runFlags.load() : 0, sink);
    // Must follow apply_preferences, because the sink has only then updated m_prefs.
    CopyPreferencesToDocuments();
}

// The title is the machine's 3D name when m_nProgram is nonzero and its plain name otherwise;
// without a machine description the program's own title is used.
void CWVDR32App::OnAbout() {
    const std::string title =
        m_pMachineInfo ? (m_nProgram ? m_pMachineInfo->Get3DAppName() : m_pMachineInfo->GetAppName()) : m_strTitle;
    CDlgAbout about(title, get_app_version_string(), m_pMainWnd.get());
    about.exec();
}

// With atStartup false the dialog is shown in any case. The tips file is looked up in the
// machine's settings folders first; if it is found nowhere, the path stays empty and the dialog is
// still built.
void CWVDR32App::ShowTipOfTheDay(bool atStartup) {
    const std::string name = tips_file_name(shell::language_file_path());
    std::string path = app_settings().FindMachineFile(name).value_or(std::string());
    // The settings' folders may not name the data folder; the tips are looked for there last.
    if (path.empty())
        if (const auto found = platform::find_path_nocase(m_strDataFolder + name)) path = found->string();
    CTipDlg tips(m_modelIni, path, m_pMainWnd.get());
    // The dialog has to be built before this test because the operator's choice is read from it.
    if (atStartup && (!tips.showAtStartup || ELearning())) return;
    tips.exec();
}

void CWVDR32App::OnSaveConfigCopy() {
    if (!m_pMachineInfo || !m_pMainWnd) return;
    const std::string currentFolder = fs::path(m_pMachineInfo->GetConfigFolder()).parent_path().filename().string();
    // The leading '#' belongs to the folder name, not to the serial: "#1234" is shown as "1234".
    const std::string current =
        currentFolder.empty() || currentFolder[0] != '#' ? currentFolder : currentFolder.substr(1);
    CDlgEdit1 prompt(m_pMainWnd.get());
    prompt.section = "DlgSaveCurrentCfg";
    prompt.caption = "Save a Copy of Current Configuration...";
    // The copy is a machine of its own: it is named by its serial text.
    prompt.above = "Serial number (name) of the copy of " + current + ":";
    prompt.below = "The copy is made beside the current configuration; this one stays active.";
    prompt.value = "Untitled";
    if (prompt.exec() != QDialog::Accepted) return;
    const std::string serial = trimmed(prompt.value);
    // Refuses to copy the configuration onto itself. With "#1234" active, the entry " 1234 " is
    // trimmed, becomes "#1234" again and ends the command; letter case makes no difference.
    if (platform::equals_nocase("#" + serial, currentFolder)) return;
    // The copy takes the running state as it is now.
    m_pMainWnd->SaveLoadLayout(true);
    if (m_pControl) m_pControl->PersistToolState(true);
    // Offsets, positions and macro variables of this session, not those of the last shut-down.
    if (ControlContext* ctx = Context()) ctl_persist(ctx, 1);
    LoadSavePreferences(true, m_prefs, PreferenceLocations(), m_accessTable, Context(), m_dwAppFlags);
    // The copy comes last. The layout, tool state, offsets and preferences have to be written
    // first, or it would take over older values.
    shell::copy_current_configuration(*m_pMachineInfo, serial);
}

void CWVDR32App::StartAutomationServer() {
    if (!env_.automationServer || !m_pMainWnd) return;
    // The host is made first because the server is built on it. If registration on the session bus
    // fails, the server is dropped and the program runs on without automation.
    m_automationHost = std::make_unique<AppAutomationHost>(*m_pMainWnd);
    m_automation = std::make_unique<AutomationServer>(*m_automationHost, QDBusConnection::sessionBus());
    if (!m_automation->Register()) m_automation.reset();
}
