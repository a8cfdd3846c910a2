// The NC program documents in the application: the environment they work
// in, the frame's commands and status panes for them, and the program
// named on the command line.

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include "control/kernel/run/chain.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/machine/control.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/parse/program_text.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/panels/run_dialogs/run_settings_command.h"
#include "control/panels/run_dialogs/run_start_command.h"
#include "control/panels/setup_dialogs/dlg_ref_pt.h"
#include "control/frame/setup_dialog_commands.h"
#include "control/frame/app_strings.h"
#include "control/frame/chain_locate.h"
#include "control/frame/main_frame.h"
#include "control/frame/wvdr32_app.h"
#include "control/panels/frame/frame_client.h"
#include "control/editor/nc_child_frame.h"
#include "control/editor/nc_commands.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_documents.h"
#include "control/editor/nc_environment.h"
#include "control/services/machine/machine_selection.h"
#include "platform/files/files.h"
#include "ui/text/qt_strings.h"

namespace {

// Where the file dialogs start: the preferred folder, else the samples the
// first start deployed with the machine into the data folder.
std::string program_folder(const std::string& preferred, const std::string& deployedSamples) {
    if (platform::directory_exists(preferred) || !platform::directory_exists(deployedSamples)) return preferred;
    return deployedSamples;
}

// Every open program for the run start dialog, in the order their
// windows were opened; an untitled one goes by its title.
std::vector<RunStartEntry> open_programs() {
    std::vector<RunStartEntry> entries;
    for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames()) {
        CNCDoc* doc = frame->Document();
        if (doc) entries.push_back({doc, doc->PathName().empty() ? doc->Title() : doc->PathName()});
    }
    return entries;
}

// Run and verify start the active program through the run start dialog
// (or at once with the quick-run preference); the run settings dialog
// goes by the access table alone.
void add_run_commands(CMainFrame& frame, const shell::CommandAccessTable& access, const int& quickRun) {
    // The preference is read at each start: the preferences dialog may change it.
    auto start = [&frame, &access, &quickRun](bool verify) {
        RunStartRequest request;
        request.verify = verify;
        request.quickRun = quickRun != 0;
        request.document = NCDocuments::Instance().ActiveDocument();
        request.documents = open_programs();
        request.attach = [](RunDocument* d) { return static_cast<CNCDoc*>(d)->BindToController(nc_context()); };
        request.accessTable = &access;
        request.mainWindow = &frame;
        run_start_command(&frame, nc_context(), request);
    };
    auto paused = [] {
        ControlContext* ctx = nc_context();
        return ctx && ctx->HasRunFlags(RUN_PAUSED);
    };
    // Cycle start during a pause goes on with the paused run; with Shift
    // held it verifies instead of running.
    auto cycleStart = [&frame, start, paused] {
        if (!paused()) return start((QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
        if (CDlgMsg* bar = frame.MessageBar()) bar->ResumeFromPause();
    };
    frame.SetCommand(ID_RUN, {cycleStart, [&frame] { return frame.RuleAllows(ID_RUN); }, {}});
    frame.SetCommand(ID_VERIFY, {[start] { start(true); }, [&frame] { return frame.RuleAllows(ID_VERIFY); }, {}});
    frame.SetCommand(ID_RUN_SETTINGS, {[&frame] { run_settings_command(&frame, nc_context()); },
                                       [&access] { return access.IsAllowed(ID_RUN_SETTINGS) != 0; },
                                       {}});
}

// What a chain command in a running program finds among the programs: the
// running file, the new file opened (or activated) and bound to the
// controller, and the operator's choice when the file cannot be found.
void install_chain_documents(QWidget* parent, const NCDocEnvironment& env) {
    ChainDocuments chain;
    chain.runningPath = [] {
        ControlContext* ctx = nc_context();
        return ctx && ctx->program ? ctx->program->Path() : std::string();
    };
    chain.openAsRunning = [](const std::string& path) {
        CNCDoc* doc = NCDocuments::Instance().OpenDocumentFile(path);
        if (!doc || !doc->BindToController(nc_context())) return false;
        // The chained program takes the running mark (read-only, the stop's
        // caret at the end); the one it came from can be edited and chained
        // back to.
        run_hand_over_document(doc);
        return true;
    };
    chain.askOperator = [parent](const std::string& sought, std::string& path) {
        ChainLocateHooks hooks;
        hooks.chooseFile = [parent](const std::string& title, const std::string& initialName) {
            return QFileDialog::getOpenFileName(parent, ui::qt_text(title), ui::qt_text(initialName),
                                                QObject::tr("All Files (*.*)"))
                .toStdString();
        };
        hooks.runActive = [] {
            ControlContext* ctx = nc_context();
            return ctx && ctx->HasRunFlags(RUN_RUNNING);
        };
        return locate_chained_file(sought, path, hooks);
    };
    // Read at each chain: the Preferences sheet may change it.
    chain.defaultExt = [] {
        const std::string& ext = nc_doc_environment().defaultExt;
        return ext.empty() ? std::string("NC") : ext;
    };
    chain.dataFolder = [folder = env.dataFolder] { return folder; };
    chain.runActive = [] {
        ControlContext* ctx = nc_context();
        return ctx && ctx->HasRunFlags(RUN_RUNNING);
    };
    chain_set_documents(std::move(chain));
}

}  // namespace

void CWVDR32App::CopyPreferencesToDocuments() {
    NCDocEnvironment& env = nc_doc_environment();
    env.defaultDir =
        program_folder(m_prefs.defaultDir, m_strDataFolder + "+" + m_pMachineInfo->GetModelName() + "/Samples");
    env.defaultExt = m_prefs.defaultExt;
    env.autoSaveDir = m_prefs.autoSaveDir;
    env.autoSaveExt = m_prefs.autoSaveExt;
    env.lockFiles = m_prefs.lockFiles != 0;
    env.quickRun = m_prefs.quickRun != 0;
}

void CWVDR32App::InstallProgramDocuments() {
    CMainFrame& frame = *m_pMainWnd;
    NCDocEnvironment env;
    env.profilePath = m_configIni;
    env.dataFolder = m_strDataFolder;
    env.fanucProgramFolder = m_strFanucProgFolder;
    env.context = [this] { return Context(); };
    env.statusText = [](const std::string& text) { set_status_text(text); };
    install_nc_documents(frame.Client(), env);
    CopyPreferencesToDocuments();
    install_chain_documents(&frame, nc_doc_environment());

    for (auto& c : nc_document_commands()) {
        auto enabled = c.enabled;
        // QuickRun follows Run's rule as well as the document's own.
        if (c.id == ID_QUICK_RUN)
            enabled = [&frame, own = c.enabled] { return frame.RuleAllows(ID_QUICK_RUN) && (!own || own()); };
        frame.SetCommand(c.id, {c.run, enabled, c.checked});
    }
    add_run_commands(frame, m_accessTable, m_prefs.quickRun);
    InstallModeCommands();
    // Home runs the reference-point dialog; the application keeps whether
    // quick homing is allowed and whether a homing is under way.
    frame.SetCommand(ID_HOME, {[this, &frame] {
                                   ControlContext* ctx = Context();
                                   if (!ctx || ctx->HasRunFlags(RUN_RUNNING)) return;
                                   HomingFacts facts{m_bQuickHome != 0, m_bHomingInvalid != 0,
                                                     m_pMachineInfo ? m_pMachineInfo->GetModelName() : ""};
                                   home_command(&frame, ctx, facts);
                                   m_bHomingInvalid = facts.homingInvalid ? 1 : 0;
                               },
                               [&frame] { return frame.RuleAllows(ID_HOME); },
                               {}});
    install_setup_dialog_commands(frame, *this);
    // Queued: the last window may go while the frame itself is being destroyed.
    NCDocuments::Instance().onActiveChanged = [&frame](CMDIOwnerDrawChildWnd*) {
        QTimer::singleShot(0, &frame, [&frame] { frame.UpdateCommandStates(); });
    };
}

void CWVDR32App::OpenCommandLineProgram() {
    const std::string& file = m_cmdInfo.FileName;
    if (file.empty() || shell::names_machine_file(file)) return;  // a machine file chose the machine
    NCDocuments::Instance().OpenDocumentFile(file);
}
