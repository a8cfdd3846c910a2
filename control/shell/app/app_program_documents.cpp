// The NC program documents in the application: the environment they work
// in, the frame's commands and status panes for them, and the program
// named on the command line.

#include <QTimer>

#include "control/kernel/control.h"
#include "control/shell/app/app_strings.h"
#include "control/shell/app/main_frame.h"
#include "control/shell/app/wvdr32_app.h"
#include "control/panels/frame/frame_client.h"
#include "control/shell/editor/nc_commands.h"
#include "control/shell/editor/nc_doc.h"
#include "control/shell/editor/nc_documents.h"
#include "control/shell/editor/nc_environment.h"
#include "control/shell/machine/machine_selection.h"
#include "platform/files/files.h"

namespace {

// Where the file dialogs start: the preferred folder, else the samples the
// first start deployed with the machine into the data folder.
std::string program_folder(const std::string& preferred, const std::string& deployedSamples) {
    if (platform::directory_exists(preferred) || !platform::directory_exists(deployedSamples)) return preferred;
    return deployedSamples;
}

// Cycle start and verify act on the active program from its first line.
void add_run_commands(CMainFrame& frame) {
    auto runActive = [](bool verify) {
        if (CNCDoc* doc = NCDocuments::Instance().ActiveDocument()) doc->QuickRun(verify);
    };
    auto idleWithDocument = [] {
        ControlContext* ctx = nc_context();
        return NCDocuments::Instance().ActiveDocument() && !(ctx && ctx->HasRunFlags(RUN_RUNNING));
    };
    frame.SetCommand(ID_RUN, {[runActive] { runActive(false); }, idleWithDocument, {}});
    frame.SetCommand(ID_VERIFY, {[runActive] { runActive(true); }, idleWithDocument, {}});
}

}  // namespace

void CWVDR32App::InstallProgramDocuments() {
    CMainFrame& frame = *m_pMainWnd;
    NCDocEnvironment env;
    env.profilePath = m_configIni;
    env.dataFolder = m_strDataFolder;
    env.fanucProgramFolder = m_strFanucProgFolder;
    env.defaultDir =
        program_folder(m_prefs.defaultDir, m_strDataFolder + "+" + m_pMachineInfo->GetModelName() + "/Samples");
    env.defaultExt = m_prefs.defaultExt;
    env.autoSaveDir = m_prefs.autoSaveDir;
    env.autoSaveExt = m_prefs.autoSaveExt;
    env.lockFiles = m_prefs.lockFiles != 0;
    env.quickRun = m_prefs.quickRun != 0;
    env.context = [this] { return Context(); };
    env.statusText = [](const std::string& text) { set_status_text(text); };
    install_nc_documents(frame.Client(), env);

    for (auto& c : nc_document_commands()) frame.SetCommand(c.id, {c.run, c.enabled, c.checked});
    add_run_commands(frame);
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
