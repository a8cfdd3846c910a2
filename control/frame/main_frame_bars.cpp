// The operator windows around the program windows: the position readout and
// the all-positions table, the machine information and the machine status
// strip; their places in the profile; and their end, which must come before
// the controller's (they hold its context and its position server).

#include <QMenu>
#include <QToolBar>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/docking/dock_float.h"
#include "control/panels/docking/dock_state.h"
#include "control/panels/jog_panel/dlg_jog.h"
#include "control/panels/jog_panel/jog_bar.h"
#include "control/panels/machine_info/machine_info_view.h"
#include "control/panels/observers/info_manager.h"
#include "control/panels/operator_panel/panel_bar.h"
#include "control/panels/position/pos_all.h"
#include "control/panels/position/pos_view.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/panels/status_strip/machine_status.h"
#include "control/verify/ui/verify_frame.h"
#include "control/frame/app_strings.h"
#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "control/frame/window_persist.h"
#include "control/services/language/translate.h"
#include "platform/log/logger.h"
#include "ui/messages/message_ids.h"
#include "control/verify/machine3d/ui/cnc3d_frame.h"
#include "ui/messages/window_message.h"

namespace {

// Hide and dockable commands of the jog bar and the operator panel bar.
constexpr unsigned kHideJog = 32871, kHidePanel = 32869, kDockableJog = 32882, kDockablePanel = 32883;
constexpr unsigned kDockableVerify = 32884;  // the command is the verify bar's own

// Sizes of the default arrangement, in pixels.
constexpr int kReadoutColumnWidth = 304;
constexpr int kTableWidth = 460;
constexpr int kBottomRowHeight = 170;
constexpr int kJogPanelWidth = 300;

QString translated_text(const char* text) {
    std::string out = text;
    shell::translate_app_string(out);
    return QString::fromStdString(out);
}

// The name each window's place is saved under in [FloatWindow]: "%sMain".
std::string saved_name(const char* window) { return std::string(window) + "Main"; }

// Deletes a bar whose creation failed; always 0.
template <class Bar>
int discard(Bar*& bar) {
    delete bar;
    bar = nullptr;
    return 0;
}

}  // namespace

void CMainFrame::CreateMachineStatus() {
    machineStatus_ = new CDlgMachineStatus;
    machineStatus_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A strip along the whole bottom edge, above the status bar: a fixed
    // toolbar gives it that place in the window's layout.
    statusStripBar_ = new QToolBar(this);
    statusStripBar_->setObjectName("MachineStatus");
    statusStripBar_->setMovable(false);
    statusStripBar_->setFloatable(false);
    statusStripBar_->toggleViewAction()->setVisible(false);
    statusStripBar_->setContentsMargins(0, 0, 0, 0);
    statusStripBar_->addWidget(machineStatus_);
    addToolBar(Qt::BottomToolBarArea, statusStripBar_);
}

int CMainFrame::CreateBars() {
    ControlContext* ctx = host_.Context();
    if (!ctx) return 0;
    if (!CreateVerifyBar()) return 0;
    if (machineStatus_) machineStatus_->CreateBar(ctx, observers_.get());

    infoBar_ = new CMachineInfoBar(this);
    if (!infoBar_->CreateView(ctx, observers_.get())) return discard(infoBar_);
    CreateIoBars();

    // The table first, so that the readout's thread can fill it.
    posAllBar_ = new CPosBar(this);
    if (!posAllBar_->CreateInFrame(ctx->axisCount)) return discard(posAllBar_);
    posBar_ = new CWndPos(this);
    CWndPosView::ThreadParts parts;
    parts.observers = observers_.get();
    parts.table = posAllBar_->Table();
    parts.machine3d = machine3d::machine3d_position_cycle;
    if (!posBar_->CreateView(ctx, parts)) return discard(posBar_);
    jogBar_ = install_jog_bar(this, ctx, host_.ProfilePath(), [this](unsigned id) { return host_.CommandAllowed(id); });
    if (jogBar_)
        for (auto& [id, run] : jog_bar_commands(jogBar_)) SetCommand(id, {run, {}, {}});
    panelBar_ = install_operator_panel(this, ctx);
    AddOperatorWindowCommands();
    AddPauseCommands();
    logo_ = create_logo_window(*this, host_.ProfilePath());
    return 1;
}

void CMainFrame::AddOperatorWindowCommands() {
    struct WindowCommands {
        CDockFloat* bar;
        unsigned view;
        unsigned hide;
        unsigned dockable;  // 0: none
    };
    const WindowCommands windows[] = {
        {posAllBar_, ID_VIEW_ACTUAL_POSITION, ID_HIDE_ACTUAL_POSITION, 0},
        {posBar_, ID_VIEW_ABSOLUTE_POSITION, ID_HIDE_ABSOLUTE_POSITION, ID_DOCKABLE_ABSOLUTE_POSITION},
        {infoBar_, ID_VIEW_MACHINE_INFO, ID_HIDE_MACHINE_INFO, ID_DOCKABLE_MACHINE_INFO},
        {jogBar_, ID_VIEW_JOG, kHideJog, kDockableJog},
        {panelBar_, ID_VIEW_OPERATOR_PANEL, kHidePanel, kDockablePanel},
    };
    QMenu* dockable = viewMenu_ ? new QMenu(translated_text("Dockable"), viewMenu_) : nullptr;
    for (const WindowCommands& w : windows) {
        CDockFloat* bar = w.bar;
        if (!bar) continue;
        const Command toggle{
            [bar] { bar->ShowBar(!bar->IsBarVisible()); }, {}, [bar] { return bar->IsBarVisible() != 0; }};
        SetCommand(w.view, toggle);
        if (w.hide) SetCommand(w.hide, toggle);
        if (viewMenu_) viewMenu_->addAction(MakeAction(w.view, bar->windowTitle()));
        if (!w.dockable) continue;
        SetCommand(
            w.dockable,
            {[bar] { bar->IsDocked() ? bar->Float(false) : bar->Dock(false); }, {}, [bar] { return bar->IsDocked(); }});
        if (dockable) dockable->addAction(MakeAction(w.dockable, bar->windowTitle()));
    }
    // The verify bar's commands come with the bar; its menu entry goes with the others.
    if (dockable && verifyBar_) dockable->addAction(MakeAction(kDockableVerify, verifyBar_->windowTitle()));
    if (dockable) viewMenu_->addMenu(dockable);
    UpdateCommandStates();
}

void CMainFrame::AddPauseCommands() {
    if (messageBar_) {
        // Jogging away during a pause, and back again before the run goes on.
        messageBar_->activateJog = [this] {
            ui::post_window_message(this, ui::WM_COMMAND, ui::make_wparam(ID_ACTIVATE_JOG, 0), 0);
        };
        if (jogBar_) messageBar_->resumeDialog = make_resume_dialog(jogBar_);
    }
    auto running = [this] {
        const ControlContext* ctx = host_.Context();
        return ctx && ctx->HasRunFlags(RUN_RUNNING);
    };
    SetCommand(ID_PAUSE, {[this] {
                              ControlContext* ctx = host_.Context();
                              if (ctx && !ctx->HasRunFlags(RUN_HOLD_ACTIVE))
                                  ctl_set_run_flags(ctx, RUN_FEEDHOLD_REQUEST, 1);
                          },
                          [this, running] { return running() && !host_.Context()->HasRunFlags(RUN_HOLD_ACTIVE); },
                          {}});
    auto immediateHold = [this] { return (host_.Context()->capabilities.load() & CAP_IMMEDIATE_HOLD) != 0; };
    SetCommand(ID_FEEDHOLD, {[this, immediateHold] {
                                 ControlContext* ctx = host_.Context();
                                 if (!ctx) return;
                                 if (ctx->HasRunFlags(RUN_PAUSED) && ctx->HasRunFlags(RUN_HOLD_BUTTON)) {
                                     if (messageBar_) messageBar_->ResumeFromPause();
                                     return;
                                 }
                                 if (!ctx->HasRunFlags(RUN_RUNNING)) return;
                                 if (immediateHold())
                                     ctl_set_run_flags(ctx, RUN_FEEDHOLD_REQUEST | RUN_HOLD_BUTTON, 1);
                                 else if (!ctx->HasRunFlags(RUN_HOLD_ACTIVE))
                                     ctl_set_run_flags(ctx, RUN_FEEDHOLD_REQUEST, 1);
                             },
                             [this, running, immediateHold] {
                                 return running() && !host_.Context()->HasRunFlags(RUN_VERIFY) && immediateHold();
                             },
                             [this] {
                                 const ControlContext* ctx = host_.Context();
                                 return ctx && ctx->HasRunFlags(RUN_PAUSED) && ctx->HasRunFlags(RUN_HOLD_BUTTON);
                             }});
}

int CMainFrame::StopPositionThread() {
    if (!posBar_ || !posBar_->View()) return 1;
    if (posBar_->View()->StopUpdateThread()) return 1;
    platform::log_message(platform::LOG_WARNING, "The position display thread did not end in time.");
    return 0;
}

void CMainFrame::DestroyOperatorWindows() {
    StopPositionThread();
    // Their commands act on the windows: they go first.
    for (unsigned id : std::initializer_list<unsigned>{
             ID_VIEW_ACTUAL_POSITION, ID_VIEW_ABSOLUTE_POSITION, ID_VIEW_MACHINE_INFO, ID_HIDE_ACTUAL_POSITION,
             ID_HIDE_ABSOLUTE_POSITION, ID_HIDE_MACHINE_INFO, ID_DOCKABLE_ABSOLUTE_POSITION, ID_DOCKABLE_MACHINE_INFO,
             ID_VIEW_JOG, ID_VIEW_OPERATOR_PANEL, ID_PAUSE, ID_FEEDHOLD, kHideJog, kHidePanel, kDockableJog,
             kDockablePanel})
        commands_.erase(id);
    if (jogBar_)
        for (auto& [id, run] : jog_bar_commands(jogBar_)) commands_.erase(id);
    // The jog panel leaves jog mode and keeps its settings as it goes.
    discard(jogBar_);
    discard(panelBar_);
    DestroyVerifyBar();
    if (messageBar_) {
        messageBar_->activateJog = nullptr;
        messageBar_->resumeDialog = nullptr;
    }
    // The readout first: it gives its subscription back to the position server.
    discard(posBar_);
    discard(posAllBar_);
    discard(infoBar_);
    if (statusStripBar_) {
        discard(statusStripBar_);  // and the strip inside it
        machineStatus_ = nullptr;
    }
}

std::vector<CMainFrame::SavedBar> CMainFrame::SavedBars() const {
    std::vector<SavedBar> bars;
    if (posBar_) bars.push_back({posBar_, "Position"});
    if (posAllBar_) bars.push_back({posAllBar_, "PositionAll"});
    if (infoBar_) bars.push_back({infoBar_, "Info"});
    if (jogBar_) bars.push_back({jogBar_, "Jog"});
    if (panelBar_) bars.push_back({panelBar_, "Panel"});
    if (verifyBar_) bars.push_back({VerifyDock(), "Verify"});
    return bars;
}

void CMainFrame::SaveRestoreOperatorBars(bool save) {
    const std::filesystem::path profile = host_.ProfilePath();
    bool defaults = false;
    for (const SavedBar& saved : SavedBars()) {
        if (saved.bar->SaveRestoreState(save, saved_name(saved.name), profile) || save) continue;
        PlaceByDefault(saved.bar);
        defaults = true;
    }
    if (!defaults) return;
    // Room for twelve readable characters in the readout's column, and for
    // the four columns of the table beside the machine information.
    if (posBar_ && dockWidgetArea(posBar_) == Qt::RightDockWidgetArea)
        resizeDocks({posBar_}, {kReadoutColumnWidth}, Qt::Horizontal);
    if (jogBar_ && dockWidgetArea(jogBar_) == Qt::LeftDockWidgetArea)
        resizeDocks({jogBar_}, {kJogPanelWidth}, Qt::Horizontal);
    if (posAllBar_ && dockWidgetArea(posAllBar_) == Qt::BottomDockWidgetArea) {
        resizeDocks({posAllBar_}, {kTableWidth}, Qt::Horizontal);
        resizeDocks({posAllBar_}, {kBottomRowHeight}, Qt::Vertical);
    }
}

void CMainFrame::PlaceByDefault(CDockFloat* bar) {
    // Nothing saved yet: the readout on the right, the table and the
    // machine information side by side along the bottom.
    if (bar == posBar_) {
        addDockWidget(Qt::RightDockWidgetArea, bar);
        return;
    }
    // The jog panel and the operator panel share the left column as tabs:
    // the readout keeps the whole right one, and the frame still fits a
    // screen of 800 lines.
    if (bar == jogBar_ || bar == panelBar_) {
        addDockWidget(Qt::LeftDockWidgetArea, bar);
        if (bar == panelBar_ && jogBar_ && dockWidgetArea(jogBar_) == Qt::LeftDockWidgetArea) {
            tabifyDockWidget(jogBar_, bar);
            jogBar_->raise();
        }
        return;
    }
    addDockWidget(Qt::BottomDockWidgetArea, bar);
    if (bar != posAllBar_ && posAllBar_ && dockWidgetArea(posAllBar_) == Qt::BottomDockWidgetArea)
        splitDockWidget(posAllBar_, bar, Qt::Horizontal);
}
