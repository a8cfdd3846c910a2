/*
 * Puts the jog panel into a dockable bar and connects it to the main window. CreateInFrame must
 * succeed before the bar is of use: it makes the panel through the virtual MakePanel, so CJogBarEx
 * can supply another kind, and then sets the callbacks. The functions at the end build the bar,
 * its menu commands and the resume dialog callback for the rest of the program.
 */
#include "control/panels/jog_panel/jog_bar.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>

#include "control/panels/jog_panel/dlg_jog.h"
#include "control/panels/jog_panel/dlg_jog_ex.h"
#include "control/panels/jog_panel/dlg_jog_modal.h"
#include "control/panels/jog_panel/dlg_jog_set.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

CJogBar::CJogBar(QMainWindow* frame, ControlContext* ctx, std::filesystem::path profile, CJogMonitor* monitor)
    : CDockFloat(frame), ctx_(ctx), profile_(std::move(profile)), monitor_(monitor) {}

CDlgJog* CJogBar::MakePanel() { return new CDlgJog(ctx_, profile_, nullptr, monitor_); }

namespace {
// A function-local static is built on first use, so a maker can be set even during static
// initialisation.
JogPanelMaker& panel_maker() {
    static JogPanelMaker maker;
    return maker;
}
}  // namespace

void set_jog_panel_maker(JogPanelMaker maker) { panel_maker() = std::move(maker); }

CDlgJog* CJogBarEx::MakePanel() {
    // An empty maker tests false and leads to the default panel. The maker is read when a bar
    // creates its panel, so setting one later does not change existing bars.
    if (const JogPanelMaker& maker = panel_maker()) return maker(ctx_, profile_, monitor_);
    return new CDlgJogEx(ctx_, profile_, nullptr, monitor_);
}

int CJogBar::CreateInFrame() {
    if (!ctx_) return 0;
    CDlgJog* panel = MakePanel();
    // When this fails the panel is still ours to delete, and panel_ stays unset for the methods
    // that test it.
    if (!CreateBar(panel, BAR_JOG, 1)) {
        delete panel;
        return 0;
    }
    panel_ = panel;
    SetCaption("Jog Control");
    panel_->focusMainWindow = [this] {
        if (!Frame()) return;
        // From a floating bar the keys go back only once the frame is the
        // active window again.
        Frame()->activateWindow();
        Frame()->setFocus(Qt::OtherFocusReason);
    };
    panel_->commandTarget = Frame();
    panel_->runSettingsDialog = [](CDlgJog& p) { return run_jog_settings_dialog(&p); };
    panel_->LoadSaveSettings(false);
    return 1;
}

void CJogBar::ActivateJog() {
    if (!panel_) return;
    ShowBar(true);
    if (!panel_->IsActive()) panel_->Activate(true);
    // From a menu the request comes while the menu still closes: asked again
    // once it has gone, the panel takes the focus in the window that is
    // active by then.
    QPointer<CDlgJog> panel = panel_;
    // The queued call is dropped if the panel is destroyed before it runs, and the guarded pointer
    // is tested as well.
    QMetaObject::invokeMethod(
        panel_,
        [panel] {
            if (panel) panel->Activate(true);
        },
        Qt::QueuedConnection);
}

bool CJogBar::event(QEvent* event) {
    // Without a panel the message goes to the base class like any other event.
    if (auto* m = ui::WindowMessage::from(event); m && m->message() == ui::UWM_LOAD_SAVE_SETTINGS && panel_) {
        QCoreApplication::sendEvent(panel_, event);
        return true;
    }
    return CDockFloat::event(event);
}

CJogBarEx* install_jog_bar(QMainWindow* frame, ControlContext* ctx, const std::filesystem::path& profile,
                           std::function<bool(unsigned command)> commandAllowed) {
    auto* bar = new CJogBarEx(frame, ctx, profile);
    if (!bar->CreateInFrame()) {
        delete bar;
        return nullptr;
    }
    // Possible only now, because CreateInFrame makes the panel.
    bar->GetPanel()->commandAllowed = std::move(commandAllowed);
    return bar;
}

// The commands keep a plain pointer to the bar, so the bar must outlive them.
std::vector<std::pair<unsigned, std::function<void()>>> jog_bar_commands(CJogBar* bar) {
    return {
        {ID_ACTIVATE_JOG, [bar] { bar->ActivateJog(); }},
        {ID_JOG_SETTINGS,
         [bar] {
             if (bar->GetPanel()) run_jog_settings_dialog(bar->GetPanel());
         }},
    };
}

std::function<bool(const std::array<double, 4>& resume)> make_resume_dialog(CJogBar* bar) {
    return [bar](const std::array<double, 4>& resume) {
        // Looked up on each call, not when the function is made. Without a panel the answer is
        // false, the same as when the operator cancels.
        CDlgJog* panel = bar->GetPanel();
        if (!panel) return false;
        return run_resume_dialog(panel->Ctx(), resume, panel, bar->Frame()) == 1;
    };
}
