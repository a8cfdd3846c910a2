// The control program: the mill edition Zazi, or with the lathe switch the
// lathe edition Divuz, from the same sources.

#include <QApplication>
#include <QStringList>
#include <string>
#include <vector>

#include "control/app/nextmove_ui.h"
#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/stepper/backend/pv_backend.h"
#include "control/backends/networked/backend/sc_backend.h"
#include "control/panels/frame/frame_art.h"
#include "control/frame/app_environment.h"
#include "control/frame/wvdr32_app.h"
#include "control/services/extensions/host_exports.h"
#include "control/services/log/program_log.h"
#include "platform/profile/text_convert.h"
#ifdef MIVO_LATHE
#include <QColorDialog>
#include <algorithm>
#include <mutex>
#include <QTimer>

#include "control/emulation/core/emul_lathe_build.h"
#include "control/frame/machine3d_frame_port.h"
#include "control/frame/main_frame.h"
#include "control/kernel/core/settings_service.h"
#include "control/lathe/ui/dlg_setup_lathe.h"
#include "control/panels/common/naming.h"
#include "control/services/language/translate.h"

#include "control/lathe/ui/lathe_tool_library_port.h"
#include "control/lathe/vm/lathe_model_maker.h"
#include "control/lathe/verify/turn_tool_outline.h"
#include "control/lathe/verify/ui/turn_verify_frame.h"
#endif

#ifndef MIVO_PROGRAM_NAME
#error "MIVO_PROGRAM_NAME names the edition (ZAZI or LATHE)"
#endif

namespace {

#ifdef MIVO_LATHE
CWVDR32App* g_app = nullptr;

// The turning verification of the main frame's "Verify" bar, if it has one.
lathe_verify::TurnVerifyEngine* turn_verify_engine() {
    CMainFrame* frame = g_app ? g_app->MainFrame() : nullptr;
    auto* bar = frame ? dynamic_cast<lathe_verify::CTurnVerifyFrame*>(frame->VerifyBar()) : nullptr;
    return bar && bar->View() ? bar->View()->Engine() : nullptr;
}

// Setup Machine on the virtual lathe: its stock goes to the turning
// verification, which replays on it; a changed turret restarts the edition.
bool run_lathe_setup(QWidget* parent, machine3d::CVirtualMachine& model) {
    auto* lathe = dynamic_cast<lathe_vm::CVirtualLathe*>(&model);
    if (!lathe) return false;
    lathe::SetupLatheHost host;
    host.modelIndex = machine_model_index(lathe->Config().machineType);
    host.verifySetup = [] {
        lathe_verify::TurnVerifyEngine* engine = turn_verify_engine();
        if (!engine || !engine->Player()) return lathe_verify::TurnVerifySetupSolid{};
        std::lock_guard guard(engine->Lock());
        return engine->Player()->Setup();
    };
    host.replayVerification = [](const double dims[2], const double origin[2]) {
        lathe_verify::TurnVerifyEngine* engine = turn_verify_engine();
        if (!engine || !engine->Player()) return;
        {
            std::lock_guard guard(engine->Lock());
            engine->Stop(true);
            lathe_verify::TurnVerifySetupSolid& s = engine->Player()->Setup();
            std::copy(dims, dims + 2, s.stockDims);
            std::copy(origin, origin + 2, s.stockOrigin);
        }
        engine->SaveSettings();
        engine->RequestFullReplay();
    };
    host.pickColor = [parent](int& color) {
        const QColor chosen =
            QColorDialog::getColor(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF), parent);
        if (!chosen.isValid()) return false;
        color = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
        return true;
    };
    host.restartWithTurret = [](bool on) {
        app_settings().WriteSettingInt("EnableATC", on ? 1 : 0);
        if (g_app) QTimer::singleShot(0, [] { g_app->SwitchProgram(g_app->ProgramName()); });
    };
    lathe::CDlgSetupLathe dialog(parent, *lathe, host);
    return dialog.exec() == QDialog::Accepted;
}
#endif

// Extensions find the host functions in the program's dynamic symbols; the
// program itself never calls them, so one is read here to keep them linked in.
int (*volatile g_hostExports)() = &GetAppVersion;

std::vector<std::string> arguments_after_program_name() {
    std::vector<std::string> words;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i) words.push_back(all.at(i).toStdString());
    return words;
}

}  // namespace

int main(int argc, char** argv) {
    shell::CCTLLog::GetInstance();  // holds log entries until the data folder is known
    if (g_hostExports == nullptr) return 1;
    QApplication qt(argc, argv);
    platform::keep_c_text_rules();
    QApplication::setApplicationVersion(MIVO_VERSION);
    QApplication::setQuitOnLastWindowClosed(false);
#ifdef MIVO_LATHE
    panels::register_frame_bitmaps(panels::MachinePicture::lathe);
#else
    panels::register_frame_bitmaps();
#endif
    // The controller types beyond the built-in simulation that this program drives.
    nextmove::nm_register_backend();
    stepper::pv_register_backend();
    networked::sc_register_backend();
    install_nextmove_ui();

    AppEnvironment environment = process_environment(MIVO_PROGRAM_NAME, arguments_after_program_name());
#ifdef MIVO_LATHE
    environment.installEditionTooling = lathe::install_lathe_tooling;
    // The "Verify" bar carries the turning window, its tools' outlines from the library.
    lathe_verify::install_turn_verify_bar(
        [](int tool) { return lathe_verify::library_tool_outline(lathe::app_lathe_tool_library().get(), tool); });
    // The 3D window shows the virtual lathe; its window gives it the
    // "Spindle Speed" dial for the spindle handle, as it does the mills.
    machine3d::set_machine_model_maker(lathe_vm::lathe_model_maker([] { return lathe::app_lathe_tool_library(); }));
    // The emulated control on a two-axis lathe over the turning verification.
    emul::LatheEmulation emulation;
    emulation.on = true;
    emulation.darkenTurnVerify = [] {
        lathe_verify::turn_colours().background = 0;
        if (lathe_verify::TurnVerifyEngine* engine = turn_verify_engine(); engine && engine->Player()) {
            std::lock_guard guard(engine->Lock());
            engine->Player()->Setup().updateSpeed = 100;
            engine->Player()->RecomputeSpeed();
        }
    };
    emul::set_lathe_emulation(std::move(emulation));
#endif
    CWVDR32App app(std::move(environment));
#ifdef MIVO_LATHE
    g_app = &app;
    set_machine_dialog_runner(run_lathe_setup);
#endif
    if (!app.InitApplication()) return 1;
    int code = 0;
    if (app.InitInstance()) code = QApplication::exec();
    app.ExitInstance();
    return code;
}
