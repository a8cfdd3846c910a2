// The screen layouts: the commands that choose them, the placing of the
// operator windows and child frames, the window arrangements and Close All
// Windows.

#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <algorithm>
#include <tuple>

#include "control/kernel/core/control_context.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/docking/dock_float.h"
#include "control/panels/frame/frame_client.h"
#include "control/panels/jog_panel/jog_bar.h"
#include "control/panels/machine_info/machine_info_view.h"
#include "control/panels/operator_panel/panel_bar.h"
#include "control/panels/position/pos_all.h"
#include "control/panels/position/pos_view.h"
#include "control/panels/small_windows/dlg_logo.h"
#include "control/frame/frame_host.h"
#include "control/frame/machine_3d_port.h"
#include "control/frame/main_frame.h"
#include "control/frame/screen_layout.h"
#include "control/editor/nc_child_frame.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_documents.h"

namespace {

// Callers pass the bar and its planned rectangle unchecked: a bar that was not made, or a
// rectangle the plan leaves empty, means nothing is placed.
void place(CDockFloat* bar, const std::optional<LayoutRect>& rect) {
    if (!bar || !rect) return;
    // Shown without taking the focus from the frame.
    bar->setAttribute(Qt::WA_ShowWithoutActivating);
    bar->Float(false);
    bar->setGeometry(rect->x, rect->y, rect->width, rect->height);
    bar->ShowBar(true);
}

// The program windows one above the other (horizontal) or side by side.
void tile(QMdiArea* client, bool horizontal) {
    QList<QMdiSubWindow*> windows;
    // Minimised and hidden windows get no strip and stay as they are.
    for (QMdiSubWindow* w : client->subWindowList())
        if (w->isVisible() && !w->isMinimized()) windows.push_back(w);
    // Also keeps the divisions by n below from dividing by zero.
    if (windows.isEmpty()) return;
    const QRect area = client->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        // A maximised window has to return to its normal state before it can take the geometry of
        // a strip.
        windows[i]->showNormal();
        if (horizontal) {
            // Whole pixels only: an area 1000 high with three windows gives strips of 333 at 0,
            // 333 and 666, and the last pixel row stays uncovered.
            const int h = area.height() / n;
            windows[i]->setGeometry(0, i * h, area.width(), h);
        } else {
            const int w = area.width() / n;
            windows[i]->setGeometry(i * w, 0, w, area.height());
        }
    }
}

}  // namespace

// Each entry holds the functions for run, enabled and checked, in that order. Of the commands
// here, only Verify Screen and Close All Windows ask RuleAllows whether they are enabled.
void CMainFrame::AddScreenCommands() {
    // Builds the run function for one layout. The returned lambda holds its own copy of t, so it
    // stays valid in the command table after this method has returned.
    auto layout = [this](int t) { return [this, t] { ApplyScreenLayout(t); }; };
    SetCommand(ID_PREPARATION_SCREEN, {layout(LAYOUT_PREPARATION), {}, {}});
    SetCommand(ID_RUN_AND_EDIT_SCREEN, {layout(LAYOUT_RUN_AND_EDIT), {}, {}});
    SetCommand(ID_RUN_SCREEN, {layout(LAYOUT_RUN), {}, {}});
    // The layout comes first because it hides the 3D frame along with the other windows;
    // maximising before it would be undone at once.
    SetCommand(ID_GRAPHIC_SCREEN, {[this] {
                                       ApplyScreenLayout(LAYOUT_GRAPHIC);
                                       if (frame3d_) frame3d_->Maximise();
                                   },
                                   {},
                                   {}});
    SetCommand(ID_VERIFY_SCREEN, {layout(LAYOUT_VERIFY), [this] { return RuleAllows(ID_VERIFY_SCREEN); }, {}});
    // For the three arrangements, ApplyScreenLayout only clears the operator windows away and
    // returns; the program windows are arranged after that.
    SetCommand(ID_TILE_HORIZONTALLY, {[this] {
                                          ApplyScreenLayout(LAYOUT_ARRANGE);
                                          tile(client_, true);
                                      },
                                      {},
                                      {}});
    SetCommand(ID_TILE_VERTICALLY, {[this] {
                                        ApplyScreenLayout(LAYOUT_ARRANGE);
                                        tile(client_, false);
                                    },
                                    {},
                                    {}});
    SetCommand(ID_CASCADE, {[this] {
                                ApplyScreenLayout(LAYOUT_ARRANGE);
                                client_->cascadeSubWindows();
                            },
                            {},
                            {}});
    SetCommand(ID_CLOSE_ALL_WINDOWS,
               {[this] { CloseAllWindows(); }, [this] { return RuleAllows(ID_CLOSE_ALL_WINDOWS); }, {}});
}

void CMainFrame::HideLayoutWindows() {
    if (frame3d_) {
        // Takes back the maximised state that the Graphic screen sets, so the next layout that
        // places the 3D frame starts from a normal window.
        frame3d_->Normalise();
        frame3d_->Hide();
    }
    // Every layout window goes; the layout shows again those it places, so
    // none is left lying over another from the layout before.
    for (CDockFloat* bar : LayoutBars()) {
        bar->setAttribute(Qt::WA_ShowWithoutActivating);
        bar->Float(true);
    }
    if (logo_) logo_->hide();
}

// Collects the operator windows under their common base class. Those not created are left out, so
// callers may use each pointer without a test.
std::vector<CDockFloat*> CMainFrame::LayoutBars() const {
    std::vector<CDockFloat*> bars;
    for (CDockFloat* bar :
         {static_cast<CDockFloat*>(jogBar_), static_cast<CDockFloat*>(infoBar_), static_cast<CDockFloat*>(posAllBar_),
          static_cast<CDockFloat*>(panelBar_), static_cast<CDockFloat*>(posBar_), VerifyDock()})
        if (bar) bars.push_back(bar);
    return bars;
}

namespace {

// Scaled and cut to whole pixels only in the final sum: three axes at a vertical scale of 1.25 add
// int(3 * 26 * 1.25) = 97 to the readout's minimum height.
constexpr double kReadoutRowHeight = 26;  // at 96 pixels per inch

// A window that does not exist counts as 0, so the measurements below need no test for each bar.
int min_height(const QWidget* window) { return window ? window->minimumSizeHint().height() : 0; }
int min_width(const QWidget* window) { return window ? window->minimumSizeHint().width() : 0; }

}  // namespace

// Hides everything, measures the client area and the bars' minimum sizes, has plan_screen_layout
// work out the rectangles, then places what the plan names. A bar without a rectangle stays as
// HideLayoutWindows left it.
void CMainFrame::ApplyScreenLayout(int t) {
    HideLayoutWindows();
    // These two end with the hiding and leave screenPos_ at its earlier value; their commands do
    // the rest themselves.
    if (t == LAYOUT_ARRANGE || t == LAYOUT_GRAPHIC) return;
    const ControlContext* ctx = host_.Context();
    ScreenLayoutInput in;
    in.layout = t;
    // Without a control context the layout is planned for three axes.
    in.axisCount = ctx ? ctx->axisCount.load() : 3;
    in.motionEdition = host_.Edition() != 0;
    in.emulationOpen = false;  // the emulation frame has no place in this program yet
    const QWidget* area = client_ ? static_cast<QWidget*>(client_) : centralWidget();
    // Screen coordinates, taken from the MDI area if there is one, else the central widget, else
    // the frame's own geometry.
    const QRect client = area ? QRect(area->mapToGlobal(QPoint(0, 0)), area->size()) : geometry();
    in.left = client.left();
    in.top = client.top();
    // One past the last pixel, unlike QRect::right(): left 100 and width 800 give 900, where
    // QRect::right() would give 899. The bottom edge follows the same rule.
    in.right = client.left() + client.width();
    in.bottom = client.top() + client.height();
    std::tie(in.scaleX, in.scaleY) = get_screen_dpi_scale();
    in.jogMinimumHeight = min_height(jogBar_);
    in.panelMinimumHeight = min_height(panelBar_);
    in.infoMinimumHeight = min_height(infoBar_);
    in.positionMinimumHeight = min_height(posAllBar_);
    // The widest of the three minimum widths becomes the shared column width, so none of these
    // bars is planned narrower than it can be.
    for (const QWidget* column : {static_cast<const QWidget*>(jogBar_), static_cast<const QWidget*>(panelBar_),
                                  static_cast<const QWidget*>(posBar_)})
        in.columnMinimumWidth = std::max(in.columnMinimumWidth, min_width(column));
    // The readout draws its digits as tall as its rows: rows of a readable
    // height, one per axis, under its title.
    if (posBar_)
        in.readoutHeight = min_height(posBar_) + static_cast<int>(in.axisCount * kReadoutRowHeight * in.scaleY);
    const ScreenLayoutPlan plan = plan_screen_layout(in);

    place(panelBar_, plan.panel);
    place(infoBar_, plan.info);
    place(posAllBar_, plan.position);
    place(jogBar_, plan.jog);
    place(posBar_, plan.readout);
    // The right column goes to either the logo or the verification bar, as the plan decides.
    if (plan.rightColumn) {
        if (plan.rightColumnIsLogo)
            PlaceLogo(*plan.rightColumn);
        else
            place(VerifyDock(), plan.rightColumn);
    }
    // The plan can also give the verification bar a rectangle of its own. When that one is empty,
    // this call does nothing and a placing in the right column stands.
    place(VerifyDock(), plan.verifyBar);
    if (frame3d_ && plan.frame3d)
        frame3d_->Place(plan.frame3d->x, plan.frame3d->y, plan.frame3d->width, plan.frame3d->height);
    // Run And Edit is for the program: its window takes the room the
    // operator windows leave, so no line of it lies under them.
    if (plan.layout == LAYOUT_RUN_AND_EDIT && plan.programs && !plan.frame3d && client_)
        if (QMdiSubWindow* program =
                client_->activeSubWindow() ? client_->activeSubWindow() : client_->subWindowList().value(0)) {
            // Leaves the maximised or minimised state first, so that the geometry set next takes
            // effect.
            program->showNormal();
            program->setGeometry(plan.programs->x, plan.programs->y, plan.programs->width, plan.programs->height);
        }
    // Stored last, and from the plan rather than from t. RestoreWorkspace compares it with the
    // layout it applied and repeats that layout only if the two still agree.
    screenPos_ = plan.layout;
}

void CMainFrame::PlaceLogo(const LayoutRect& rect) {
    if (!logo_) return;
    logo_->setGeometry(rect.x, rect.y, rect.width, rect.height);
    logo_->show();
}

// Runs each time the Window menu opens: it removes the entries it added the time before, known by
// their property, and appends a new list. The fixed layout items lack the property and stay.
void CMainFrame::FillWindowList(QMenu* menu) {
    static const char* const kListedWindow = "mivoListedWindow";
    // actions() returns a list of its own, so removing from the menu inside the loop does not
    // disturb the iteration.
    for (QAction* action : menu->actions())
        if (action->property(kListedWindow).toBool()) {
            menu->removeAction(action);
            // Deletion waits for the event loop, so an action still delivering its signal is not
            // destroyed in the middle of it.
            action->deleteLater();
        }
    if (!client_) return;
    // In creation order a window's number does not change just because another window becomes
    // active.
    const QList<QMdiSubWindow*> windows = client_->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) return;
    QAction* separator = menu->addSeparator();
    // The separator is marked too; otherwise one more would remain after each opening.
    separator->setProperty(kListedWindow, true);
    QMdiSubWindow* active = client_->activeSubWindow();
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        QString title = window->windowTitle();
        // Qt keeps the "[*]" placeholder in the title text as it was set, so it is taken out here
        // and a plain star is added for modified windows.
        title.remove(QStringLiteral("[*]"));
        if (window->isWindowModified()) title += QStringLiteral("*");
        ++number;
        // The first nine are reached by their digit.
        const QString text = number <= 9 ? QStringLiteral("&%1 %2").arg(number).arg(title)
                                         : QStringLiteral("%1 %2").arg(number).arg(title);
        QAction* item = menu->addAction(text);
        item->setProperty(kListedWindow, true);
        item->setCheckable(true);
        item->setChecked(window == active);
        // The entry remains until the menu next opens, and its window may be destroyed before
        // that; the QPointer then reads as null.
        QPointer<QMdiSubWindow> target(window);
        connect(item, &QAction::triggered, this, [this, target] {
            if (!target || !client_) return;
            // A minimised or hidden window is restored before it is activated; a maximised one
            // keeps its state.
            if (target->isMinimized() || target->isHidden()) target->showNormal();
            client_->setActiveSubWindow(target);
        });
    }
}

void CMainFrame::CloseAllWindows() {
    HideLayoutWindows();
    // Besides recording that no layout is shown, this stops a repeat still pending from
    // RestoreWorkspace, which would bring the operator windows back.
    screenPos_ = LAYOUT_NONE;
    for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames()) {
        CNCDoc* doc = frame->Document();
        // The window of a running program stays open.
        if (doc && doc->IsRunning()) continue;
        // When the frame sits in an MDI subwindow, that outer window is closed and not just the
        // widget inside it; a frame without one is closed itself.
        QWidget* outer = qobject_cast<QMdiSubWindow*>(frame->parentWidget()) ? frame->parentWidget() : frame;
        outer->close();
    }
}
