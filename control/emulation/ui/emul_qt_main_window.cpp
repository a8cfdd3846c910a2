/*
 * Lays the main window's bars, logo and verification view out over the emulation's screen and
 * later gives them back. The widgets are looked up from the pane's window at each call, so a
 * missing one turns the call into a no-op or an empty result. Place floats a bar after keeping its
 * earlier state, and ReturnBarsToDocks restores that state. View settings are copied to and from
 * the verification session under its lock. The scale set by SetViewGeometry is then held against
 * the view's own rescaling on resize, until the bars are returned.
 */
#include "control/emulation/ui/emul_qt_main_window.h"

#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QResizeEvent>
#include <QTimer>
#include <mutex>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_lathe_build.h"
#include "control/emulation/ui/emul_frame.h"
#include "control/emulation/ui/emul_verify_sections.h"
#include "control/emulation/ui/emul_verify_toolbar.h"
#include "control/kernel/core/control_context.h"
#include "control/panels/machine_info/machine_info_view.h"
#include "control/panels/position/pos_all.h"
#include "control/panels/small_windows/dlg_logo.h"
#include "control/verify/ui/show_verify_settings.h"
#include "control/verify/ui/verify_frame.h"
#include "control/verify/ui/verify_view.h"
#include "control/verify/verify_session.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace emul {
namespace {

QRect global_qrect(const PaneRect& r) { return QRect(r.x, r.y, r.width, r.height); }

// The emulation's screens exist only once the main window does: its player
// may be switched at once.
constexpr bool kAppStarting = false;

}  // namespace

QtEmulMainWindow::QtEmulMainWindow(QWidget* pane, CEmulDoc& doc) : pane_(pane), doc_(doc) {}

// The filter comes off first, so the resizes caused by returning the bars no longer reach this
// object.
QtEmulMainWindow::~QtEmulMainWindow() {
    if (watchedView_) watchedView_->removeEventFilter(this);
    DestroyVerifyToolbar();
    ReturnBarsToDocks();
}

QWidget* QtEmulMainWindow::MainWidget() const { return pane_ ? pane_->window() : nullptr; }

CDockFloat* QtEmulMainWindow::Bar(MainWindowPart part) const {
    QWidget* main = MainWidget();
    if (!main) return nullptr;
    switch (part) {
    case PART_INFO_BAR: return main->findChild<CMachineInfoBar*>();
    case PART_POSITION_BAR: return main->findChild<CPosBar*>();
    // The mill's bar or the lathe's turning one. Their base has no meta
    // object of its own: found among the dock bars by its type.
    case PART_VERIFY_BAR:
        for (CDockFloat* bar : main->findChildren<CDockFloat*>())
            if (dynamic_cast<verify::CVerifyBarBase*>(bar)) return bar;
        return nullptr;
    default: return nullptr;
    }
}

// Null as well when the bar found is of another type. Bar() still returns that one, so it can be
// placed and shown, while what goes through View() does nothing.
verify::CVerifyFrame* QtEmulMainWindow::VerifyBar() const {
    return dynamic_cast<verify::CVerifyFrame*>(Bar(PART_VERIFY_BAR));
}

QWidget* QtEmulMainWindow::Logo() const {
    QWidget* main = MainWidget();
    return main ? main->findChild<CDlgLogo*>() : nullptr;
}

// A view without a session counts as no view. Callers rely on this and use Session() without
// testing it again.
verify::CVerifyView* QtEmulMainWindow::View() const {
    verify::CVerifyFrame* bar = VerifyBar();
    verify::CVerifyView* view = bar ? bar->View() : nullptr;
    return view && view->Session() ? view : nullptr;
}

// In global screen coordinates, the same ones Place takes: a pane of 800 x 600 whose corner is at
// (100, 80) on the screen gives {100, 80, 800, 600}.
PaneRect QtEmulMainWindow::ScreenPaneRect() const {
    if (!pane_) return {};
    const QPoint origin = pane_->mapToGlobal(QPoint(0, 0));
    return {origin.x(), origin.y(), pane_->width(), pane_->height()};
}

// The pane keeps its place in the splitters (the other panes must not
// move); only what it shows goes while CUSTOM covers it.
void QtEmulMainWindow::ShowScreenPane(bool show) {
    if (!pane_) return;
    if (!show) {
        for (QWidget* child : pane_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible()) {
                // Only children visible now are noted, so one that was already hidden for its own
                // reasons stays hidden afterwards. A second hide adds to the notes and loses none
                // of the earlier ones.
                hiddenChildren_[child] = true;
                child->hide();
            }
        return;
    }
    // The noted pointer is only compared with the pane's present children before it is used: a
    // child deleted in the meantime is not touched.
    for (auto& [child, hidden] : hiddenChildren_)
        if (hidden && pane_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).contains(child)) child->show();
    hiddenChildren_.clear();
}

void QtEmulMainWindow::ShowMainBars() {
    for (MainWindowPart part : {PART_INFO_BAR, PART_POSITION_BAR})
        if (CDockFloat* bar = Bar(part)) bar->ShowBar(true);
}

void QtEmulMainWindow::ShowLogo() {
    if (QWidget* logo = Logo()) logo->show();
}

void QtEmulMainWindow::ShowVerifyBar(bool show) {
    // The bars refuse to show themselves while the emulation owns them: it
    // shows them over its screen here, past that refusal.
    if (CDockFloat* bar = Bar(PART_VERIFY_BAR)) bar->CDockFloat::ShowBar(show);
}

// Takes a rectangle in global coordinates. A part that does not exist at the moment is skipped
// without notice.
void QtEmulMainWindow::Place(MainWindowPart part, const PaneRect& rect) {
    const QRect r = global_qrect(rect);
    switch (part) {
    case PART_INFO_BAR:
    case PART_POSITION_BAR:
    case PART_VERIFY_BAR:
        if (CDockFloat* bar = Bar(part)) PlaceBar(bar, r);
        break;
    case PART_LOGO:
        if (QWidget* logo = Logo()) PlaceChild(logo, r);
        break;
    case PART_VERIFY_TOOLBAR:
        if (toolbar_) PlaceChild(toolbar_, r);
        break;
    default: break;
    }
}

void QtEmulMainWindow::PlaceBar(CDockFloat* bar, const QRect& rect) {
    // The state is kept at the first placing only. A later call would find the bar floating with
    // minimums of 1 x 1 and would overwrite what ReturnBarsToDocks has to restore.
    if (!moved_.count(bar)) {
        Kept& kept = moved_[bar];
        kept.wasFloating = bar->isFloating();
        if (kept.wasFloating) kept.floatGeometry = bar->geometry();
        // The screen's sizes hold over the minimum sizes of what the bar
        // shows (the machine information view's would stand it far below
        // the CRT): its contents are cut while the screen lays them out.
        for (QWidget* inside : bar->findChildren<QWidget*>()) {
            kept.minimums.emplace_back(inside, inside->minimumSize());
            inside->setMinimumSize(1, 1);  // explicit: layouts then ask no more
        }
    }
    if (!bar->isFloating()) bar->setFloating(true);
    // The window keeps the minimum its layout last gave it until the
    // layout runs again: run it now, or the size below is cut to that one.
    if (bar->layout()) bar->layout()->activate();
    bar->setGeometry(rect);
    if (bar->isVisible()) bar->raise();
    // A resize handled at once has rescaled the view already.
    if (bar == Bar(PART_VERIFY_BAR)) KeepOwnScale();
}

// The first call for a widget counts: later ones leave the kept geometry alone, so repeated
// layouts do not replace it with a place of their own.
void QtEmulMainWindow::KeepPlace(QWidget* widget) {
    for (const auto& [kept, place] : movedChildren_)
        if (kept == widget) return;
    movedChildren_.emplace_back(widget, widget->geometry());
}

// A child widget is positioned in its parent's coordinates, a top-level window in global ones.
// With the parent's corner at (200, 100) on the screen, a rectangle at (250, 130) puts the child
// at (50, 30).
void QtEmulMainWindow::PlaceChild(QWidget* widget, const QRect& rect) {
    QWidget* parent = widget->parentWidget();
    const QPoint topLeft = parent && !widget->isWindow() ? parent->mapFromGlobal(rect.topLeft()) : rect.topLeft();
    widget->setGeometry(QRect(topLeft, rect.size()));
    widget->raise();
}

// The minimum sizes go back before the bar is docked or resized, so that layout already works with
// them. Clearing the notes at the end lets the next placing record a fresh state.
void QtEmulMainWindow::ReturnBarsToDocks() {
    for (auto& [bar, kept] : moved_) {
        for (auto& [inside, minimum] : kept.minimums)
            if (inside) inside->setMinimumSize(minimum);
        if (!kept.wasFloating)
            bar->setFloating(false);
        else if (kept.floatGeometry.isValid())
            bar->setGeometry(kept.floatGeometry);
    }
    moved_.clear();
    // From here on a resize may rescale the view again: KeepOwnScale does nothing without this
    // flag.
    ownsScale_ = false;
    for (auto& [widget, place] : movedChildren_)
        if (widget) widget->setGeometry(place);
    movedChildren_.clear();
}

// Does nothing when the tool bar already exists, so it may be called repeatedly. The tool bar
// shares the logo's parent where there is one, and is raised above its siblings.
void QtEmulMainWindow::CreateVerifyToolbar() {
    QWidget* main = MainWidget();
    // The lathe's turning verification has none of the bar's commands: the
    // bar is not shown there.
    if (toolbar_ || !main || is_lathe_emulation()) return;
    ControlContext* ctx = doc_.m_pContext;
    QWidget* logo = Logo();
    QWidget* parent = logo && logo->parentWidget() ? logo->parentWidget() : main;
    verify::CVerifyView* view = View();
    if (!view || !view->Session()) return;
    // The adapter must exist before the tool bar, which is built on a reference to it. Its
    // callback captures this object, so the adapter must not outlive it.
    verifyAdapter_ = verify_view_for(*view, *view->Session(), [this] { RunVerifySetup(); });
    toolbar_ = new CDlgEmulVerifyToolBar(*verifyAdapter_, verify_settings_for(*view->Session()), ctx, parent);
    toolbar_->show();
    toolbar_->raise();
}

void QtEmulMainWindow::DestroyVerifyToolbar() {
    // The tool bar goes before the adapter it was built on; the other order would leave it with a
    // dangling reference.
    delete toolbar_.data();
    toolbar_ = nullptr;
    verifyAdapter_.reset();
}

int QtEmulMainWindow::VerifyToolbarWidth() const { return toolbar_ ? toolbar_->width() : 0; }

void QtEmulMainWindow::LoadSaveVerifySettings(int wParam) {
    if (verify::CVerifyView* view = View())
        ui::send_window_message(view, ui::UWM_LOAD_SAVE_SETTINGS, static_cast<ui::WParam>(wParam), 0);
}

bool QtEmulMainWindow::HasVerifyView() const { return View() != nullptr; }

// Without a view the result keeps its default values. The lock is held for the whole copy, so the
// angles, origin and scale belong to the same state.
VerifyGeometry QtEmulMainWindow::ViewGeometry() const {
    VerifyGeometry g;
    verify::CVerifyView* view = View();
    if (!view) return g;
    verify::VerifySession& session = *view->Session();
    std::lock_guard guard(session.Lock());
    const verify::VerifySettings& s = session.Settings();
    g.theta = s.viewTheta;
    g.phi = s.viewPhi;
    for (int i = 0; i < 3; ++i) g.origin[i] = s.viewOrigin[i];
    g.scale = s.viewScale;
    g.playerType = s.playerType;
    g.speedIndex = s.speedIndex;
    return g;
}

// Changes the settings only and asks for no redraw; RequestReplay is the separate step for that.
void QtEmulMainWindow::SetViewGeometry(const VerifyGeometry& g) {
    verify::CVerifyView* view = View();
    if (!view) return;
    verify::VerifySession& session = *view->Session();
    std::lock_guard guard(session.Lock());
    verify::VerifySettings& s = session.Settings();
    s.viewTheta = g.theta;
    s.viewPhi = g.phi;
    for (int i = 0; i < 3; ++i) s.viewOrigin[i] = g.origin[i];
    s.viewScale = g.scale;
    s.playerType = g.playerType;
    // Remembered apart from the settings, because a resize of the view may overwrite the scale
    // there.
    ownsScale_ = true;
    ownScale_ = g.scale;
    // The filter follows the view: it leaves the previously watched one and is installed once on
    // the new one.
    if (watchedView_ != view) {
        if (watchedView_) watchedView_->removeEventFilter(this);
        view->installEventFilter(this);
        watchedView_ = view;
    }
}

// Puts the remembered scale back after a resize, both directly from PlaceBar and delayed from the
// event filter. It applies to the centreline player alone; other players keep the scale they have.
void QtEmulMainWindow::KeepOwnScale() {
    verify::CVerifyView* view = View();
    if (!view || !ownsScale_) return;
    verify::VerifySession& session = *view->Session();
    if (session.Settings().playerType != verify::PLAYER_CENTERLINE) return;
    {
        std::lock_guard guard(session.Lock());
        // An unchanged scale ends here, so a resize that left it alone costs no replay.
        if (session.Settings().viewScale == ownScale_) return;
        session.Settings().viewScale = ownScale_;
    }
    session.RequestReplay();
}

// Returns false in each case, so the view still receives its event.
bool QtEmulMainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Resize || !ownsScale_ || watched != watchedView_) return false;
    // The view handles the resize after this filter: the scale goes back
    // once it has.
    QTimer::singleShot(0, this, [this] { KeepOwnScale(); });
    return false;
}

void QtEmulMainWindow::SaveEmulVerifySections() {
    if (verify::CVerifyView* view = View()) save_emul_verify_sections(*view->Session(), doc_.m_paths.profile);
}

void QtEmulMainWindow::LoadEmulVerifySections() {
    if (verify::CVerifyView* view = View())
        load_emul_verify_sections(*view->Session(), doc_.m_paths.profile, kAppStarting);
}

void QtEmulMainWindow::ResetStock() {
    if (verify::CVerifyView* view = View()) view->ResetStock();
}

void QtEmulMainWindow::RequestReplay() {
    if (verify::CVerifyView* view = View()) view->Session()->RequestReplay();
}

// Makes the view run its resize handling without changing size: old and new size in the event are
// equal. sendEvent delivers at once and passes the event filter too, so an owned scale is restored
// afterwards.
void QtEmulMainWindow::SizeVerifyView() {
    verify::CVerifyView* view = View();
    if (!view) return;
    QResizeEvent event(view->size(), view->size());
    QCoreApplication::sendEvent(view, &event);
}

// False without a view, otherwise the result of the settings call. With no controller context the
// axis count falls back to 3.
bool QtEmulMainWindow::RunVerifySetup() {
    verify::CVerifyView* view = View();
    if (!view) return false;
    verify::VerifySettingsRequest request;
    request.profilePath = doc_.m_paths.profile;
    request.view = view;
    request.context = doc_.m_pContext;
    request.axisCount = doc_.m_pContext ? doc_.m_pContext->axisCount.load() : 3;
    request.automatic = true;
    request.parent = MainWidget();
    return verify::ShowVerifySettings(request);
}

// Climbs from the pane through its parents, and the nearest emulation frame decides. A pane that
// is gone or stands outside such a frame counts as not open.
bool QtEmulMainWindow::EmulationFrameOpen() const {
    for (QWidget* w = pane_; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CEmulFrame*>(w)) return frame->IsOpen();
    return false;
}

// 96 stands in as the usual screen resolution when there is no pane to ask.
int QtEmulMainWindow::PixelsPerInchY() const { return pane_ ? pane_->logicalDpiY() : 96; }

}  // namespace emul
