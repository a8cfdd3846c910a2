// What the main frame answers: its private messages, commands, status
// prompts, the close request, the 500 ms timer, the idle refresh and a
// second start's request to come to the front.

#include <QCloseEvent>
#include <QDockWidget>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <mutex>
#include <vector>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/status_strip/machine_status.h"
#include "control/panels/dialogs/dialog_translation.h"
#include "control/frame/app_state.h"
#include "control/frame/app_strings.h"
#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "control/editor/nc_documents.h"
#include "control/services/language/translate.h"
#include "ui/messages/message_ids.h"

namespace {
// The machine's start button, an input of the controller.
constexpr int kStartButtonInput = 124;
// The refresh code of the idle hook that updates the operator windows.
constexpr int kIdleRefreshCode = 6;

using UiThreadCall = void (*)(ui::WParam);
}  // namespace

bool CMainFrame::event(QEvent* event) {
    if (auto* message = ui::WindowMessage::from(event)) return OnWindowMessage(*message);
    if (event->type() == QEvent::StatusTip) {
        // Command prompts of menus, toolbars and panels; none means the idle prompt.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (tip.isEmpty())
            ShowIdlePrompt();
        else
            SetStatusText(tip);
        return true;
    }
    return QMainWindow::event(event);
}

bool CMainFrame::OnWindowMessage(ui::WindowMessage& message) {
    switch (message.message()) {
    case ui::WM_COMMAND: message.setResult(OnCommand(ui::low_word(message.wParam())) ? 0 : 1); return true;
    case ui::UWM_SET_STATUS_TEXT: {
        const auto* text = reinterpret_cast<const char*>(message.lParam());
        SetStatusText(QString::fromUtf8(text ? text : ""));
        message.setResult(0);
        return true;
    }
    case ui::UWM_REFRESH_FRAME:
        if (host_.Context()) {
            update();
            if (centralWidget()) centralWidget()->update();
        }
        message.setResult(0);
        return true;
    case kCopyDataMessage:
        TranslateComponentDialog(message.wParam(), message.source());
        message.setResult(0);
        return true;
    case ui::UWM_CALL_IN_UI_THREAD:
        // Only the program's own threads post this, with functions of their own.
        if (auto call = reinterpret_cast<UiThreadCall>(message.lParam())) call(message.wParam());
        message.setResult(0);
        return true;
    default: return false;
    }
}

void CMainFrame::TranslateComponentDialog(ui::WParam which, QObject* dialog) {
    struct ComponentDialog {
        ui::WParam which;
        const char* section;
        std::vector<int> controls;
    };
    // The lathe tool library's dialogs.
    static const ComponentDialog kDialogs[] = {
        {32868, "DlgSetupToolLibLathe", {1679, 1680, 1681, 1322, 1683, 1106, 1104, 1105, 1107, 1727, 1728, 1729, 1730,
                                         1731, 1732, 1733, 1734, 1735, 1736, 1737, 1738, 1739, 1740, 1,    2}},
        {32869, "DlgToolMatrlTypeLathe", {1686, 1255, 1256, 1687, 1688, 1252, 1253, 1689, 1, 2}},
    };
    auto* window = qobject_cast<QWidget*>(dialog);  // null once the dialog is gone
    if (!window) return;
    for (const ComponentDialog& d : kDialogs)
        if (d.which == which) translate_dialog(window, d.section, d.controls);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    const ControlContext* ctx = host_.Context();
    if (ctx && ctx->HasRunFlags(RUN_RUNNING)) {
        shell::message_box_res(IDS_STOP_RUN_FIRST, shell::MB_OK);
        event->ignore();
        return;
    }
    if (host_.AppState() & APP_WIZARD_OPEN) {
        shell::message_box_res(IDS_CLOSE_WIZARD_FIRST, shell::MB_OK);
        event->ignore();
        return;
    }
    // The normal user interface comes back first, so its layout is saved.
    if (emulation_) OpenFanucEmulator(false);
    // Nothing typed is lost by closing: each modified program is offered for saving.
    if (!NCDocuments::Instance().SaveAllModified()) {
        event->ignore();
        return;
    }
    if (!(host_.AppState() & APP_STARTING)) SaveLoadLayout(true);
    if (timer_) timer_->stop();
    // Nothing may feed the windows any more once the frame is closed.
    StopPositionThread();
    event->accept();
    host_.FrameClosed();
}

void CMainFrame::OnTimer() {
    if (host_.AppState() & (APP_STARTING | APP_CLOSING_CONTROLLER)) return;
    ControlContext* ctx = host_.Context();
    if (!ctx) return;
    CheckMachineStartButton(*ctx);
    CheckInputDrivenOutputs(*ctx);
    ctl_spindle_tracker_tick(ctx);
}

void CMainFrame::CheckMachineStartButton(const ControlContext& ctx) {
    if (!ctx.inputs.Test(kStartButtonInput) || ctx.HasRunFlags(RUN_RUNNING)) return;
    if (isEnabled() && isActiveWindow()) OnCommand(ID_QUICK_RUN);
}

void CMainFrame::CheckInputDrivenOutputs(const ControlContext& ctx) {
    BitSet512 inputs;
    {
        std::lock_guard guard(ctl_status_lock());
        inputs = ctx.inputs;
    }
    if (inputsRecorded_) {
        for (size_t i = 0; i < ctx.outputMap.size(); ++i) {
            const OutputMapEntry& output = ctx.outputMap[i];
            const int toggle = output.controlInput;
            if (toggle <= 0 || inputs.Test(toggle) == lastInputs_.Test(toggle)) continue;
            if (inputs.Test(toggle) == ctl_output_is_on(&ctx, output.mapTo)) continue;
            ui::post_window_message(this, ui::WM_COMMAND,
                                    ui::make_wparam(ID_OUTPUT_FIRST + static_cast<unsigned>(i), 0), 0);
        }
    }
    lastInputs_ = inputs;
    inputsRecorded_ = true;
}

void CMainFrame::OnIdleRefresh(int count) {
    if (count != kIdleRefreshCode) return;
    for (QDockWidget* bar : findChildren<QDockWidget*>())
        ui::send_window_message(bar, ui::UWM_IDLE_REFRESH, 0, kIdleRefreshCode, this);
    if (machineStatus_) ui::send_window_message(machineStatus_, ui::UWM_IDLE_REFRESH, 0, kIdleRefreshCode, this);
    if (QWidget* emulation = EmulationScreen())
        ui::send_window_message(emulation, ui::UWM_IDLE_REFRESH, 0, kIdleRefreshCode, this);
    if (!(host_.AppState() & APP_RESTORING_LAYOUT)) return;
    host_.SetAppState(APP_RESTORING_LAYOUT, false);
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        if (!bar->isFloating()) continue;
        const QPoint corner = bar->pos();
        ui::send_window_message(bar, ui::UWM_PLACE_BAR, 0, ui::make_lparam(corner.x(), corner.y()), this);
    }
}

void CMainFrame::ActivateFromOtherInstance() {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}
