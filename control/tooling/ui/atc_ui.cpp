/*
 * Connects the changer's operator calls to real dialogs. install_atc_operator_ui fills the
 * operator object with functions that run their dialog through on_ui_thread and turn its outcome
 * into 1 for done or 0 for cancelled. Configuring the stations also writes the answers back to the
 * changer and the control. The main window is kept in one shared pointer, which the functions read
 * when they are called.
 */
#include "control/tooling/ui/atc_ui.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/kernel_services.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/atc_xt.h"
#include "control/tooling/ui/atc_station_dialogs.h"
#include "control/tooling/ui/atc_wizard_dialogs.h"
#include "control/tooling/ui/dlg_atc_config.h"
#include "control/tooling/ui/operate_dialogs.h"

namespace {

constexpr uint32_t UWM_REFRESH_FRAME = 1235;

// A QPointer turns null when the window is destroyed, so later dialogs simply have no parent.
QPointer<QWidget> g_main;

// Runs `work` on the user-interface thread and hands back its answer.
int on_ui_thread(const std::function<int()>& work) {
    // On the user-interface thread the work must run directly: a blocking queued call to one's own
    // thread would deadlock.
    if (!qApp || QThread::currentThread() == qApp->thread()) return work();
    // The lambda may capture locals by reference because the calling thread is blocked until it
    // has finished.
    int result = 0;
    QMetaObject::invokeMethod(
        qApp, [&] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
}

int configure_stations(ControlContext* ctx) {
    CATC* atc = ctl_tool_changer(ctx);
    if (!atc) return 0;
    std::vector<int> tools(static_cast<std::size_t>(atc->stationCount));
    for (int i = 0; i < atc->stationCount; ++i) tools[static_cast<std::size_t>(i)] = atc->GetStationTool(i);
    const int current = atc->GetCurrentStation();
    CDlgATCCfg dialog(tools, current >= 0 && current < atc->stationCount ? current : -1,
                      atc->GetColletState() == COLLET_NO_SENSOR, g_main);
    // Cancel returns before anything is written, so the changer keeps its stations.
    if (dialog.exec() != QDialog::Accepted) return 0;
    // The station tools are stored first, because the current tool is read back from the chosen
    // station below.
    for (int i = 0; i < atc->stationCount; ++i)
        atc->SetStationTool(i, dialog.stationTools[static_cast<std::size_t>(i)]);
    const int chosen = dialog.currentStation;
    if (chosen >= 0 && chosen < atc->stationCount) {
        ctl_set_current_tool(ctx, atc->GetStationTool(chosen));
        atc->SetCurrentStation(chosen);
    } else {
        ctl_set_current_tool(ctx, 0);
        atc->SetCurrentStation(ATC_STATION_NONE);
    }
    kernel_services().postMainWindow(UWM_REFRESH_FRAME, 0, 0);
    atc->SetConfigVerified(1);
    // Comes after the current tool has been set, so that the offset is refreshed for the new tool.
    ctl_refresh_tool_offset(ctx);
    return 1;
}

}  // namespace

void install_atc_operator_ui(QWidget* mainWindow, std::function<void(const std::string&)> statusText) {
    g_main = mainWindow;
    AtcOperator& op = atc_operator();
    op.referenceToolWizard = [](ControlContext* ctx, int insert) {
        return on_ui_thread([&] { return run_reference_tool_wizard(ctx, insert, g_main); });
    };
    op.configureStations = [](ControlContext* ctx) { return on_ui_thread([&] { return configure_stations(ctx); }); };
    // `tool` is both the preselected tool and the answer; it is written only on OK.
    op.selectStationTool = [](ControlContext*, int station, int& tool) {
        return on_ui_thread([&] {
            CDlgATCStationTool dialog(station, tool, g_main);
            if (dialog.exec() != QDialog::Accepted) return 0;
            tool = dialog.tool;
            return 1;
        });
    };
    // The mode becomes the dialog's kind: 0 waits for air pressure, 1 for the spindle to stop.
    op.waitDialog = [](ControlContext*, const std::string& text, int mode) {
        return on_ui_thread([&] { return CDlgATCWait(text, mode, g_main).exec() == QDialog::Accepted ? 1 : 0; });
    };
    op.operateChanger = [](ControlContext* ctx) {
        return on_ui_thread([&] { return run_operate_dialog(ctx, g_main); });
    };
    op.operateTurret = [](CATC* changer) {
        // A changer that is not a CAtcXT, or a null one, returns 0 without showing a dialog.
        auto* turret = dynamic_cast<CAtcXT*>(changer);
        if (!turret) return 0;
        return on_ui_thread([&] {
            CDlgATCConfig dialog(ctl_get_context(), turret, g_main);
            return dialog.exec() == QDialog::Accepted ? 1 : 0;
        });
    };
    // Stored without on_ui_thread, unlike the dialogs, so it runs on whatever thread calls it.
    op.statusText = std::move(statusText);
}
