// Keeping the main frame's layout in the application profile: its
// placement, its bars, and through UWM_SAVE_LAYOUT every window's own.

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <vector>

#include "control/kernel/core/settings_service.h"
#include "control/panels/docking/dock_float.h"
#include "control/panels/docking/dock_state.h"
#include "control/panels/toolbars/tool_bar_ex.h"
#include "control/frame/app_state.h"
#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "control/frame/window_placement.h"
#include "control/editor/nc_code_colors.h"
#include "control/editor/nc_documents.h"
#include "platform/log/logger.h"
#include "platform/profile/profile_file.h"
#include "ui/messages/message_ids.h"

namespace {

constexpr const char* kPlacementSection = "WindowSettings";
constexpr const char* kPlacementKey = "MainWindowPos";
constexpr const char* kDefaultsSection = "Defaults";
constexpr const char* kBarsName = "TBMain";
constexpr const char* kBarsSection = "TBMain-Summary";
constexpr int kDefaultELearningLeft = 230;

QRect work_area() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect placement_rect(const WindowPlacement& p) { return {QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1)}; }

// A placement the frame can take: a real rectangle on one of the screens.
bool usable(const WindowPlacement& p) {
    const QRect rect = placement_rect(p);
    if (rect.width() < 100 || rect.height() < 100) return false;
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().intersects(rect)) return true;
    return false;
}

// The frame's bar arrangement as the operator left it. Floating bars hidden
// from outside with the whole program are still meant to be shown, so they
// are recorded shown; they are shown off the screen for as long as that
// takes, so nothing appears while the program is hidden.
QByteArray bar_arrangement(QMainWindow& frame) {
    std::vector<CDockFloat*> hiddenFromOutside;
    for (CDockFloat* bar : frame.findChildren<CDockFloat*>())
        if (bar->isFloating() && bar->isHidden() && bar->MeantVisible()) hiddenFromOutside.push_back(bar);
    for (CDockFloat* bar : hiddenFromOutside) {
        bar->setAttribute(Qt::WA_DontShowOnScreen);
        bar->show();
    }
    const QByteArray state = frame.saveState();
    for (CDockFloat* bar : hiddenFromOutside) {
        bar->hide();
        bar->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    return state;
}

}  // namespace

int CMainFrame::SaveLoadLayout(bool save) {
    if (save) {
        SavePlacement();
    } else {
        host_.SetAppState(APP_RESTORING_LAYOUT, true);
        RestorePlacement();
    }
    SendToDescendants(ui::UWM_SAVE_LAYOUT, save ? 1 : 0, 0);
    if (save)
        SaveBars();
    else
        RestoreBars();
    SaveLoadProgramWindows(save);
    return 1;
}

void CMainFrame::SaveLoadProgramWindows(bool save) {
    const std::string profilePath = host_.ProfilePath();
    if (save) {
        save_editor_settings(platform::ProfileFile(profilePath));
        NCDocuments::Instance().SaveLayout(profilePath, 0);
        return;
    }
    // New code colours or font: every program window redraws with them.
    // The program windows themselves come back with the workspace.
    if (load_editor_settings(platform::ProfileFile(profilePath))) SendToDescendants(kEditorSettingsChanged, 0, 0);
}

void CMainFrame::SavePlacement() {
    const platform::ProfileFile profile(host_.ProfilePath());
    WindowPlacement p;
    p.flags = isMaximized() ? WindowPlacement::kWasMaximised : 0;
    p.showCommand = isMinimized()   ? WindowPlacement::kShowMinimised
                    : isMaximized() ? WindowPlacement::kShowMaximised
                                    : WindowPlacement::kShowNormal;
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    p.left = normal.left();
    p.top = normal.top();
    p.right = normal.right() + 1;
    p.bottom = normal.bottom() + 1;
    profile.WriteString(kPlacementSection, kPlacementKey, format_window_placement(p));
    profile.WriteInt(kDefaultsSection, "ScreenPos", screenPos_);
}

void CMainFrame::RestorePlacement() {
    const platform::ProfileFile profile(host_.ProfilePath());
    const QRect work = work_area();
    WindowPlacement fallback;
    fallback.left = host_.ELearning() ? profile.GetInt(kDefaultsSection, "eLearningPos", kDefaultELearningLeft) : 0;
    fallback.top = 0;
    fallback.right = work.right() + 1;
    fallback.bottom = work.bottom() + 1;

    const std::string saved = profile.GetString(kPlacementSection, kPlacementKey, format_window_placement(fallback));
    std::optional<WindowPlacement> placement = parse_window_placement(saved);
    if (!placement || !usable(*placement)) {
        platform::log_message(platform::LOG_WARNING, "Damaged main window placement; using the default layout.");
        placement = fallback;
    }
    screenPos_ = profile.GetInt(kDefaultsSection, "ScreenPos", -1);
    setGeometry(placement_rect(*placement));
    if (placement->flags & WindowPlacement::kWasMaximised)
        showMaximized();
    else
        showNormal();
    // The first layout may ask for more room than the screen has (the bars
    // want their preferred sizes); the frame then goes back inside it.
    QTimer::singleShot(0, this, [this] {
        const QRect work = work_area();
        if (isMaximized() || (height() <= work.height() && width() <= work.width())) return;
        resize(std::min(width(), work.width()), std::min(height(), work.height()));
    });
}

void CMainFrame::SaveBars() {
    SaveRestoreOperatorBars(true);
    const platform::ProfileFile profile(host_.ProfilePath());
    profile.WriteInt(kBarsSection, "Bars", static_cast<long>(findChildren<QToolBar*>().size()));
    profile.WriteString(kBarsSection, "State", bar_arrangement(*this).toBase64().toStdString());
    profile.WriteInt(kDefaultsSection, "WindowStateVersion", 1);
}

void CMainFrame::RestoreBars() {
    // A damaged list of dock rows means the whole saved arrangement is
    // suspect: the bars then keep their own places and the defaults.
    const bool damaged = check_saved_bar_state(kBarsName, host_.ProfilePath()) != 0;
    SaveRestoreOperatorBars(false);
    const platform::ProfileFile profile(host_.ProfilePath());
    const QByteArray state =
        QByteArray::fromBase64(QByteArray::fromStdString(profile.GetString(kBarsSection, "State", "")));
    if (damaged)
        platform::log_message(platform::LOG_WARNING, "Damaged dock rows; using the default bar layout.");
    else if (!state.isEmpty() && !restoreState(state))
        platform::log_message(platform::LOG_WARNING, "Damaged bar layout; using the default bars.");
    if (app_settings().GetSettingInt("ShowATC", 0)) {
        if (atcBar_) atcBar_->show();
        app_settings().WriteSettingInt("ShowATC", 0, true);
    }
}
