// The application's part of the run host (and the help's main window,
// which comes with it): the displays follow the run's mode, the programs are saved before a run when the preferences
// ask for it, the computer stays awake while a program runs, and the kernel's timed waits show the progress window.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <memory>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/panels/help/context_help.h"
#include "control/panels/observers/info_manager.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/panels/run_bar/qt_run_host.h"
#include "control/frame/idle_inhibitor.h"
#include "control/frame/main_frame.h"
#include "control/frame/program_autosave.h"
#include "control/frame/wvdr32_app.h"
#include "control/editor/nc_documents.h"
#include "platform/time/clock.h"
#include "ui/text/qt_strings.h"

namespace {

// A step of a timed wait: the progress window pumps the events, the wait
// itself goes on in short real pauses.
constexpr int kWaitStepMs = 50;

}  // namespace

AutosaveUi CWVDR32App::AutosaveStatus(bool prompt) const {
    AutosaveUi ui;
    ui.status = [](const std::string& text) {
        if (CMainFrame* frame = app_main_frame()) frame->SetStatusText(ui::qt_text(text));
    };
    if (prompt) ui.confirm = ask_before_autosave;
    return ui;
}

void CWVDR32App::WireRunHost(QtRunHost& host) {
    HelpService::Instance().SetMainWindow(app_main_frame());
    host.setInfoMode = [this](int mode) { SetInfoMode(mode); };
    host.autoSaveDocuments = [this] {
        if (!m_prefs.saveBeforeRun) return true;
        return autosave_programs(NCDocuments::Instance(), AutosaveStatus(false));
    };
    // The run thread asks too: the inhibitor's bus calls belong to the
    // user-interface thread, so every request is handed over there.
    auto inhibitor = std::make_shared<IdleInhibitor>();
    host.keepSystemAwake = [inhibitor](bool on) {
        QMetaObject::invokeMethod(
            qApp, [inhibitor, on] { inhibitor->SetHeld(on); }, Qt::QueuedConnection);
    };

    // The host goes with the frame; a wait after that has no window.
    QPointer<QtRunHost> guarded(&host);
    KernelServices& services = kernel_services();
    services.progressBegin = [guarded](const std::string& text) {
        if (guarded) guarded->ProgressBegin(text, false);
    };
    services.progressUpdate = [guarded](int percent) {
        if (guarded) guarded->ProgressUpdate(percent);
        platform::sleep_ms(kWaitStepMs);
        return !(guarded && guarded->ProgressShown() && guarded->ProgressCancelled());
    };
    services.progressEnd = [guarded] {
        if (guarded) guarded->ProgressEnd();
    };
}
