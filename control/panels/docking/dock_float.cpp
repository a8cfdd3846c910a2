/*
 * Hosts a panel in a dock widget that docks at the frame's sides or floats, and keeps its place in
 * a profile. visible_ holds what was asked for and floatRect_ the last floating place, apart from
 * Qt's own state, which loses both when the program is hidden or the bar docks. Save writes them
 * with the panel's rectangle as eleven numbers, and Restore replays them through DockAt, Float and
 * Dock. Showing and hiding are reported to the panel by posted messages, and a move while floating
 * is followed by a check that the bar is still on the screen.
 */
#include "control/panels/docking/dock_float.h"
#include "control/panels/docking/dock_drag_hint.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <mutex>
#include <sstream>

#include "control/panels/docking/virtual_screen.h"
#include "control/services/common/string_table.h"
#include "control/services/language/translate.h"

#include "platform/profile/profile.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {
constexpr const char* kSection = "FloatWindow";

QString hide_text() {
    static std::once_flag once;
    std::call_once(once, [] { shell::add_res_strings({{IDS_FLOAT_HIDE, "&Hide"}}); });
    // Translation works on this local copy, made anew for each menu.
    std::string text = shell::res_string_raw(IDS_FLOAT_HIDE);
    shell::translate_app_string(text);
    return QString::fromStdString(text);
}
}  // namespace

// `known` may be null. Restore passes none, so an unknown nonzero number docks at the right.
Qt::DockWidgetArea dock_area_of_bar(int id, bool* known) {
    if (known) *known = true;
    switch (id) {
    case DOCKBAR_TOP: return Qt::TopDockWidgetArea;
    case DOCKBAR_LEFT: return Qt::LeftDockWidgetArea;
    case DOCKBAR_RIGHT: return Qt::RightDockWidgetArea;
    case DOCKBAR_BOTTOM: return Qt::BottomDockWidgetArea;
    default:
        if (known) *known = false;
        return Qt::RightDockWidgetArea;
    }
}

int dock_bar_of_area(Qt::DockWidgetArea area) {
    switch (area) {
    case Qt::TopDockWidgetArea: return DOCKBAR_TOP;
    case Qt::LeftDockWidgetArea: return DOCKBAR_LEFT;
    case Qt::RightDockWidgetArea: return DOCKBAR_RIGHT;
    case Qt::BottomDockWidgetArea: return DOCKBAR_BOTTOM;
    default: return 0;
    }
}

// QRect's right() and bottom() are inclusive, hence the + 1: a 300 by 200 rectangle at 100,50 has
// right() 399 and bottom() 249 and is written as 100,50,400,250.
std::string format_float_window_state(const FloatWindowState& s) {
    std::ostringstream out;
    const QRect& c = s.child;
    const QRect& f = s.floatRect;
    out << c.left() << ',' << c.top() << ',' << c.right() + 1 << ',' << c.bottom() + 1 << ',' << s.dockBar << ','
        << f.left() << ',' << f.top() << ',' << f.right() + 1 << ',' << f.bottom() + 1 << ',' << s.docked << ','
        << s.visible;
    return out.str();
}

// Nothing is written to `out` until all eleven numbers are read, so an empty or cut-off text
// leaves it as it was. An empty rectangle survives the round trip: 0,0,0,0 reads back with width
// 0.
bool parse_float_window_state(const std::string& text, FloatWindowState& out) {
    int v[11];
    int used = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d%n", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                    &v[7], &v[8], &v[9], &v[10], &used) != 11)
        return false;
    // Rectangles are stored as left, top, right, bottom (right and bottom exclusive).
    out.child = QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
    out.dockBar = v[4];
    out.floatRect = QRect(QPoint(v[5], v[6]), QPoint(v[7] - 1, v[8] - 1));
    out.docked = v[9];
    out.visible = v[10];
    return true;
}

CDockFloat::CDockFloat(QMainWindow* frame) : QDockWidget(frame), frame_(frame) {}

// Has to succeed before the bar is of use; without a child or a frame it returns 0 and changes
// nothing.
int CDockFloat::CreateBar(QWidget* child, int barId, int floatStyle) {
    if (!child || !frame_) return 0;
    child_ = child;
    barId_ = barId;
    floatStyle_ = floatStyle;
    // QMainWindow tells dock widgets apart by object name when it saves its layout, so bar ids
    // should be unique.
    setObjectName(QStringLiteral("Bar%1").arg(barId));
    setFeatures(kBarFeatures);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setWidget(child);
    // Not kept in a member: the hint makes itself a child of this bar and is deleted with it.
    new DockDragHint(frame_, this);
    frame_->addDockWidget(Qt::RightDockWidgetArea, this);
    visible_ = true;
    child->show();
    show();
    return 1;
}

// isVisible() is also false while the frame is hidden, so this can differ from visible_.
int CDockFloat::IsBarVisible() const { return child_ && isVisible() ? 1 : 0; }

int CDockFloat::ShowBar(bool show) {
    // Recorded also when the bar already looks so: hidden with the whole
    // program, it is still saved as the operator asked.
    visible_ = show;
    if (IsBarVisible() == (show ? 1 : 0)) return 1;
    setVisible(show);
    return 1;
}

int CDockFloat::Dock(bool hidden) {
    if (!isFloating()) return 1;
    // Taken before docking, because geometry() afterwards is that of the docked bar.
    floatRect_ = geometry();
    setFloating(false);
    setVisible(!hidden);
    visible_ = !hidden;
    return 1;
}

int CDockFloat::Float(bool hidden) {
    if (isFloating()) {
        // Equal values mean the wrong state: visible though hiding was asked, or hidden though
        // showing was asked.
        if (isVisible() == hidden) setVisible(!hidden);
        visible_ = !hidden;
        return 1;
    }
    setFloating(true);
    // Width 0 is that of a default QRect: no floating place is known yet.
    if (floatRect_.width() < 1) {
        // First float: the frame's client area is exactly the panel.
        if (child_) resize(size() + child_->size() - widget()->size());
    } else {
        setGeometry(floatRect_);
    }
    KeepOnScreen();
    setVisible(!hidden);
    visible_ = !hidden;
    return 1;
}

// Unlike Dock, this leaves floatRect_ alone, so the rectangle Restore has just read is not
// overwritten.
void CDockFloat::DockAt(Qt::DockWidgetArea area) {
    if (isFloating()) setFloating(false);
    frame_->addDockWidget(area, this);
}

int CDockFloat::SaveRestoreState(bool save, const std::string& key, const std::filesystem::path& profile) {
    // Kept for Overlap(), which reads its setting from the same profile.
    profile_ = profile;
    if (save) {
        Save(key, profile);
        return 1;
    }
    return Restore(key, profile);
}

void CDockFloat::Save(const std::string& key, const std::filesystem::path& profile) {
    // While the bar floats, floatRect_ may be out of date, since moves do not update it. For a
    // docked bar it still holds the last floating place.
    if (isFloating()) floatRect_ = geometry();
    FloatWindowState s;
    // Stored in screen coordinates, though Restore uses only the size.
    if (child_) s.child = QRect(child_->mapToGlobal(QPoint(0, 0)), child_->size());
    s.dockBar = isFloating() ? 0 : dock_bar_of_area(frame_->dockWidgetArea(this));
    s.floatRect = floatRect_;
    s.docked = isFloating() ? 0 : 1;
    // A floating bar hidden with the whole program (from outside) still
    // comes back with the next start.
    s.visible = visible_ ? 1 : 0;
    platform::write_private_profile_string(kSection, key.c_str(), format_float_window_state(s).c_str(), profile);
}

int CDockFloat::Restore(const std::string& key, const std::filesystem::path& profile) {
    // A missing entry comes back as empty text, fails to parse, and docks the bar at the top.
    const std::string text = platform::get_private_profile_string(kSection, key.c_str(), "", profile);
    FloatWindowState s;
    if (!parse_float_window_state(text, s)) {
        DockAt(Qt::TopDockWidgetArea);
        return 0;
    }
    if (child_ && s.child.width() > 0 && s.child.height() > 0) child_->resize(s.child.size());
    floatRect_ = s.floatRect;
    if (s.dockBar != 0) DockAt(dock_area_of_bar(s.dockBar));
    if (!s.docked) {
        if (!isFloating()) {
            // Float() takes its place from floatRect_, which therefore has to be set before.
            Float(!s.visible);
        } else {
            setGeometry(floatRect_);
            KeepOnScreen();
        }
    } else if (isFloating()) {
        // Reached when the entry says docked but names no bar, as DockAt would have ended the
        // floating. Dock() records the current geometry, so the stored rectangle is put back after
        // it.
        Dock(!s.visible);
        floatRect_ = s.floatRect;
    }
    return 1;
}

void CDockFloat::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    // Posted, so the panel acts on it after the show is over; a CScenicDialog loads its picture on
    // 1 and marks it for release on 0.
    if (child_) ui::post_window_message(child_, ui::UWM_BAR_VISIBILITY, 1, 0, this);
}

void CDockFloat::hideEvent(QHideEvent* event) {
    QDockWidget::hideEvent(event);
    if (child_) ui::post_window_message(child_, ui::UWM_BAR_VISIBILITY, 0, 0, this);
}

void CDockFloat::closeEvent(QCloseEvent* event) {
    QDockWidget::closeEvent(event);
    // Closing the floating window counts as the operator's wish and is saved as hidden. hideEvent
    // leaves visible_ alone, because hiding the whole program causes it too.
    if (event->isAccepted() && isFloating()) visible_ = false;
}

void CDockFloat::SetCaption(std::string caption, bool translate) {
    if (translate) shell::translate_app_string(caption);
    setWindowTitle(QString::fromStdString(caption));
}

// Until SaveRestoreState has named a profile, the default applies.
int CDockFloat::Overlap() const { return profile_.empty() ? kDefaultFloatbarOverlap : floatbar_overlap(profile_); }

void CDockFloat::KeepOnScreen() {
    if (!isFloating()) return;
    // With the window system's frame: its title bar may never leave the top.
    QRect rect = frameGeometry();
    // For a window, move() places the frame's corner, so the corner of frameGeometry() fits
    // without correction.
    if (keep_on_virtual_screen(rect, true, Overlap())) move(rect.topLeft());
}

void CDockFloat::moveEvent(QMoveEvent* event) {
    QDockWidget::moveEvent(event);
    // Several moves before the timer fires share one correction. The correction's own move
    // schedules one more check, and this ends once the bar stays in place.
    if (!isFloating() || keepPending_) return;
    // Corrected once the move is over, so the window system's own move is
    // not fought while it is being delivered.
    keepPending_ = true;
    // With `this` as context the call is dropped if the bar is destroyed first. KeepOnScreen tests
    // isFloating() again, as the bar may have docked meanwhile.
    QTimer::singleShot(0, this, [this] {
        keepPending_ = false;
        KeepOnScreen();
    });
}

QMenu* CDockFloat::MakeFloatMenu() {
    auto* menu = new QMenu(this);
    QAction* hide = menu->addAction(hide_text());
    // On a floating bar this hides it and records that; it stays floating and keeps its place.
    connect(hide, &QAction::triggered, this, [this] { Float(true); });
    return menu;
}

void CDockFloat::contextMenuEvent(QContextMenuEvent* event) {
    if (!isFloating()) {
        QDockWidget::contextMenuEvent(event);
        return;
    }
    QMenu* menu = MakeFloatMenu();
    // popup() returns at once, so the menu has to outlive this function and delete itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}
