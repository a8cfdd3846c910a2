// The verification bar of the main frame: made before the other operator
// windows, hidden on machines with more than three axes; its commands in the
// frame's table; the run host's calls at the start and end of a run that
// shows it.

#include <QMenu>
#include <filesystem>

#include "control/kernel/core/control_context.h"
#include "control/kernel/run/run_host.h"
#include "control/panels/run_bar/qt_run_host.h"
#include "control/frame/app_state.h"
#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "control/verify/ui/verify_commands.h"
#include "control/verify/ui/show_verify_settings.h"
#include "control/verify/ui/verify_frame.h"
#include "platform/log/logger.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

// Where the recording lives when the application names no data folder.
std::string data_folder_of(const FrameHost& host) {
    std::string folder = host.UserDataFolder();
    if (folder.empty()) folder = std::filesystem::path(host.ProfilePath()).parent_path().string();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

verify::IVerifyWindow* CMainFrame::GetVerifyView() const { return verifyBar_ ? verifyBar_->Window() : nullptr; }

CDockFloat* CMainFrame::VerifyDock() const { return verifyBar_; }

int CMainFrame::CreateVerifyBar() {
    ControlContext* ctx = host_.Context();
    verify::VerifyWindowEnvironment env;
    env.dataFolder = data_folder_of(host_);
    env.profilePath = host_.ProfilePath();
    env.appStarting = (host_.AppState() & APP_STARTING) != 0;
    env.stillStarting = [this] { return (host_.AppState() & APP_STARTING) != 0; };
    env.runActive = [ctx] { return ctx && ctx->HasRunFlags(RUN_RUNNING); };
    // While the emulation lays the bar over its screen, only it shows the
    // bar: a run's start or View > Verify would float it over the keys.
    const auto emulationOwnsWindow = [this] { return EmulationScreen() != nullptr; };
    env.emulationOwnsWindow = emulationOwnsWindow;
    auto handle = make_thread_handle();
    host_.RegisterWorkerThread(handle);
    env.threadEnded = [handle] { handle->MarkEnded(); };
    verifyBar_ = verify::make_verify_bar(this);
    verifyBar_->emulationOwnsWindow = emulationOwnsWindow;
    const auto command = [this](unsigned id) {
        ui::post_window_message(this, ui::WM_COMMAND, ui::make_wparam(id, 0), 0);
    };
    if (!verifyBar_->Create(ctx, env, command)) {
        delete verifyBar_;
        verifyBar_ = nullptr;
        return 0;
    }
    for (verify::VerifyCommand& c : verifyBar_->Commands())
        SetCommand(c.id, {std::move(c.run), std::move(c.enabled), std::move(c.checked)});
    // Verify Settings: the window's own sheet, or the mill's applied to it.
    std::function<void()> showSettings = verifyBar_->OwnSettings(this, host_.Edition() != 0);
    if (!showSettings)
        showSettings = [this, ctx] {
            verify::VerifySettingsRequest request;
            request.profilePath = host_.ProfilePath();
            request.view = dynamic_cast<verify::CVerifyView*>(GetVerifyView());
            request.context = ctx;
            request.axisCount = ctx ? ctx->axisCount.load() : 3;
            request.lockedStock = host_.Edition() != 0;
            request.parent = this;
            verify::ShowVerifySettings(request);
        };
    SetCommand(verify::ID_VERIFY_SETTINGS,
               {showSettings, [this] { return RuleAllows(verify::ID_VERIFY_SETTINGS); }, {}});
    if (verify::IVerifyWindow* view = GetVerifyView()) view->SetShowSettings(showSettings);
    if (viewMenu_) viewMenu_->addAction(MakeAction(verify::ID_VIEW_VERIFY, verifyBar_->windowTitle()));

    if (auto* runHost = dynamic_cast<QtRunHost*>(&run_host())) {
        runHost->showVerifyView = [this] {
            if (verifyBar_ && !verifyBar_->IsBarVisible()) OnCommand(verify::ID_VIEW_VERIFY);
        };
        runHost->installRecordingHooks = [this](ControlContext* runCtx) {
            if (verify::IVerifyWindow* view = GetVerifyView()) view->InstallRecordingHooks(runCtx);
        };
        runHost->finishRecording = [this](ControlContext* runCtx) {
            if (verify::IVerifyWindow* view = GetVerifyView()) view->FinishRecording(runCtx);
        };
    }
    return 1;
}

void CMainFrame::DestroyVerifyBar() {
    if (!verifyBar_) return;
    if (auto* runHost = dynamic_cast<QtRunHost*>(&run_host())) {
        runHost->showVerifyView = nullptr;
        runHost->installRecordingHooks = nullptr;
        runHost->finishRecording = nullptr;
    }
    for (const verify::VerifyCommand& c : verifyBar_->Commands()) commands_.erase(c.id);
    SetCommand(verify::ID_VERIFY_SETTINGS, {{}, [this] { return RuleAllows(verify::ID_VERIFY_SETTINGS); }, {}});
    delete verifyBar_;
    verifyBar_ = nullptr;
}
