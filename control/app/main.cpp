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
#ifdef MIVO_LATHE
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include "control/frame/machine3d_frame_port.h"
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

// Setup Machine on the virtual lathe: a changed turret restarts the edition.
bool run_lathe_setup(QWidget* parent, machine3d::CVirtualMachine& model) {
    auto* lathe = dynamic_cast<lathe_vm::CVirtualLathe*>(&model);
    if (!lathe) return false;
    lathe::SetupLatheHost host;
    host.modelIndex = machine_model_index(lathe->Config().machineType);
    host.message = [](const std::string& text) { shell::message_box_tr(text, shell::MB_OK); };
    host.askYesNo = [parent](const std::string& text) {
        return QMessageBox::question(parent, QString(), QString::fromStdString(text),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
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
    QApplication::setApplicationVersion(MIVO_VERSION);
    QApplication::setQuitOnLastWindowClosed(false);
    panels::register_frame_bitmaps();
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
    // The 3D window shows the virtual lathe; its spindle handle is set by a value.
    lathe_vm::LatheHooks lathe3d;
    lathe3d.askSpindleHandle = [](int current) -> std::optional<int> {
        bool ok = false;
        const int value = QInputDialog::getInt(QApplication::activeWindow(), QStringLiteral("Spindle Handle"),
                                               QStringLiteral("Handle position:"), current, 0, 100, 1, &ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    };
    machine3d::set_machine_model_maker(
        lathe_vm::lathe_model_maker([] { return lathe::app_lathe_tool_library(); }, lathe3d));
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
