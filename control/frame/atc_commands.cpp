#include "control/frame/atc_commands.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolBar>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/panels/observers/info_manager.h"
#include "control/panels/toolbars/tool_bar_ex.h"
#include "control/frame/app_strings.h"
#include "control/frame/main_frame.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/ui/atc_pop_down_button.h"
#include "control/tooling/ui/atc_ui.h"

namespace {

void place_atc_button(CATCPopDownButton* button, QToolBar* bar, QAction* command) {
    if (command) {
        bar->insertWidget(command, button);
        command->setVisible(false);  // the button takes the command's place
    } else {
        bar->addWidget(button);
    }
}

}  // namespace

void install_atc_commands(CMainFrame& frame, ControlContext* ctx) {
    install_atc_operator_ui(&frame, [](const std::string& text) { set_status_text(text); });
    QToolBar* bar = frame.AtcToolBar();
    if (!bar || !ctx) return;
    auto* button = new CATCPopDownButton([&frame](unsigned id) { frame.OnCommand(id); }, bar);
    place_atc_button(button, bar, frame.ActionFor(ID_ATC_PALETTE));
    CInfoManager& observers = frame.Observers();
    observers.AddDisplay(ctx, button);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, button,
                     [&observers, button] { observers.RemoveDisplay(button); });
    // The palette opens under the button; the frame keeps its state rule,
    // and its station items keep their own insert and remove commands.
    frame.SetAction(ID_ATC_PALETTE, [button] { button->ShowPalette(); });
}
