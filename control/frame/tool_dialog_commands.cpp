/*
 * Connects the frame's tool commands to their windows. The library runs as a dialog, while the
 * wizard reaches the machine only through a set of callbacks built here over the control context.
 * One of those callbacks moves the jog bar beside the wizard and later restores it, which needs
 * state kept between the two calls. The callbacks hold the frame and the context by reference or
 * pointer, so both must outlive the windows.
 */
#include "control/frame/tool_dialog_commands.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "control/kernel/machine/control.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/run/run_control.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/jog_panel/jog_bar.h"
#include "control/frame/keyboard_locks.h"
#include "control/frame/main_frame.h"
#include "control/frame/tool_library_port.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/ui/dlg_tools.h"
#include "control/tooling/ui/tool_probe_open.h"
#include "control/tooling/ui/wizard_tool.h"
#include "control/verify/machine3d/ui/cnc3d_frame.h"

namespace {

constexpr int kJogActivateMs = 50;
constexpr int kSpare = 2;

// Null covers both a missing context and an inactive changer, so callers need a single test for
// "no changer".
CATC* active_changer(ControlContext* ctx) { return ctx && atc_is_active() ? ctx->toolChanger : nullptr; }

// The jog bar beside the wizard on its jog pages, put back as it was after.
class WizardJogPlacement {
public:
    explicit WizardJogPlacement(CMainFrame& frame) : frame_(frame) {}

    // Notes the bar's state before touching it, because Leave restores from these fields. Each
    // Enter needs its Leave before the next one, or the place beside the wizard would be recorded
    // as the original.
    void Enter(QWidget* wizard) {
        CJogBar* bar = frame_.findChild<CJogBar*>();
        if (!bar) return;
        wasHidden_ = !bar->isVisible();
        wasDocked_ = bar->IsDocked();
        floatingPlace_ = bar->geometry();
        if (wasHidden_) bar->ShowBar(true);
        if (wasDocked_) bar->Float(false);
        PlaceBeside(wizard, bar);
        // Activation waits 50 ms so that the showing and moving above can settle first. With the
        // frame as the timer's context object, the call is dropped if the frame is destroyed
        // meanwhile.
        QTimer::singleShot(kJogActivateMs, &frame_, [frame = &frame_] {
            frame->activateWindow();
            frame->OnCommand(ID_ACTIVATE_JOG_COMMAND);
        });
    }

    void Leave() {
        CJogBar* bar = frame_.findChild<CJogBar*>();
        if (!bar) return;
        // A docked bar returns to its dock and needs no geometry; the saved rectangle matters only
        // for a bar that was floating.
        if (wasDocked_) {
            bar->Dock(wasHidden_);
            return;
        }
        // A floating bar (the screen layouts float their windows) goes back to its place.
        bar->setGeometry(floatingPlace_);
        if (wasHidden_) bar->ShowBar(false);
    }

private:
    static void PlaceBeside(QWidget* wizard, QWidget* bar) {
        const QRect sheet = wizard->frameGeometry();
        const QScreen* screen = wizard->screen() ? wizard->screen() : QGuiApplication::primaryScreen();
        const int right = screen ? screen->availableGeometry().right() : sheet.right() + bar->width();
        // With the wizard's right edge at 1500, a bar 400 wide and the screen ending at 1800, the
        // overflow is 1500 + 400 + 2 - 1800 = 102, so the wizard moves 102 to the left. A result
        // of zero or less leaves it in place.
        const int overflow = sheet.right() + bar->frameGeometry().width() + kSpare - right;
        if (overflow > 0) wizard->move(wizard->x() - overflow, wizard->y());
        // Read again because the wizard may just have moved; the bar is set against its new edge.
        const QRect moved = wizard->frameGeometry();
        bar->move(moved.right() + 1, moved.top());
    }

    CMainFrame& frame_;
    bool wasHidden_ = false;
    bool wasDocked_ = false;
    QRect floatingPlace_;
};

ToolWizardHost machine_wizard_host(CMainFrame& frame, ControlContext* ctx, CControl* control,
                                   std::function<void(bool)> wizardOpen) {
    // Shared, because std::function copies what it captures: each copy of the callback must see
    // the state that Enter saved when Leave runs.
    auto jog = std::make_shared<WizardJogPlacement>(frame);
    ToolWizardHost host;
    host.running = [ctx] { return ctx->HasRunFlags(RUN_RUNNING); };
    host.runLines = [ctx](const std::vector<std::string>& lines) { run_lines(ctx, lines, 0); };
    host.changerActive = [ctx] { return active_changer(ctx) != nullptr; };
    host.changerReady = [ctx] {
        CATC* atc = active_changer(ctx);
        // Without a changer there is nothing to wait for, so the answer is ready.
        return !atc || atc->CheckReadyToRun() != 0;
    };
    host.changerAutomatic = [] { return atc_is_automatic() != 0; };
    host.colletState = [ctx] {
        CATC* atc = active_changer(ctx);
        return atc ? atc->GetColletState() : static_cast<int>(COLLET_NO_SENSOR);
    };
    host.currentTool = [ctx] { return static_cast<int>(ctx->currentTool.load()); };
    host.toolLength = [ctx](int tool) { return ctl_tool_length(ctx, tool); };
    host.zReading = [ctx] {
        // Positions are refreshed first so that the reading is current. The shift is then taken
        // off: a position of 1.5 with a shift of 0.2 reads 1.3.
        ctl_update_positions(ctx);
        return ctx->axes[2].position - ctx->positionShift[2];
    };
    host.zeroPositions = [control] { return control && control->ZeroPositions() != 0; };
    host.refreshToolOffset = [ctx] { ctl_refresh_tool_offset(ctx); };
    host.statusText = [](const std::string& text) { set_status_text(text); };
    host.metric = [ctx] { return ctx->metric != 0; };
    host.jogPanel = [jog](QWidget* wizard, bool entering) { entering ? jog->Enter(wizard) : jog->Leave(); };
    host.wizardOpen = std::move(wizardOpen);
    return host;
}

}  // namespace

void install_tool_dialog_commands(CMainFrame& frame, ControlContext* ctx, CControl* control,
                                  std::function<void(bool)> wizardOpen) {
    // The library command is set even without a context, while the wizard and the sensor need one
    // and are skipped below.
    frame.SetCommand(ID_TOOL_LIBRARY, {[&frame, ctx] {
                                           // A command supplied through the port replaces the
                                           // standard dialog completely, so the return also skips
                                           // the reset of the 3D machine's tools.
                                           if (const ToolLibraryCommand& own = tool_library_command()) {
                                               own(&frame, ctx);  // takes the 3D machine's tools again itself
                                               return;
                                           }
                                           run_tool_library_dialog(&frame, ctx);
                                           // The 3D machine cuts and collides with the tools' sizes; OK
                                           // or not, it takes them again from the library.
                                           if (auto model = machine3d::program_machine_model()) model->ResetToolTable();
                                       },
                                       [&frame] { return frame.RuleAllows(ID_TOOL_LIBRARY); },
                                       {}});
    if (QAction* library = frame.ActionFor(ID_TOOL_LIBRARY)) library->setShortcut(QKeySequence("Ctrl+T"));
    if (!ctx) return;
    frame.SetAction(ID_TOOL_WIZARD, [&frame, ctx, control, wizardOpen] {
        // Checked at each use and not at installation, so the wizard opens only if a library
        // exists at that moment.
        if (!app_tool_library()) return;
        auto* wizard = new CWizardTool(app_tool_library(), app_tool_library_path(),
                                       machine_wizard_host(frame, ctx, control, wizardOpen), &frame);
        // Gives the wizard a window of its own although the frame is its parent, and show returns
        // without waiting for it to close.
        wizard->setWindowFlag(Qt::Window);
        wizard->show();
    });
    // The window of the sensor; the frame keeps the command's state rule.
    frame.SetAction(ID_TOOL_PROBE, [&frame, ctx, wizardOpen] {
        if (!ctl_require_homed(ctx)) return;
        // Caps Lock is passed as a function, so the sensor window can read the state when it needs
        // it and not just at opening.
        OpenToolHeightProbe(
            &frame, ctx, [] { return keyboard_locks().capsLock; }, wizardOpen);
    });
}
