/*
 * Copies a widget's geometry and visibility to a profile entry and back, and gives the logo window
 * a callback that does either on request.
 */
#include "control/frame/window_persist.h"

#include <QWidget>

#include "control/panels/small_windows/dlg_logo.h"
#include "control/frame/main_frame.h"
#include "control/frame/window_placement.h"
#include "platform/profile/profile_file.h"

namespace {
constexpr const char* kSection = "FloatWindow";
constexpr unsigned kShowHidden = 0;
}  // namespace

void persist_window_placement(QWidget* window, bool save, const std::string& name, const std::string& profilePath) {
    if (!window) return;
    const platform::ProfileFile profile(profilePath);
    if (save) {
        WindowPlacement p;
        // 0 is none of the ShowCommand values; restoring tests for it alone, so any other number
        // shows the window.
        p.showCommand = window->isVisible() ? WindowPlacement::kShowNormal : kShowHidden;
        const QRect g = window->geometry();
        p.left = g.left();
        p.top = g.top();
        // QRect's right() is left + width - 1, while the stored edge is exclusive: left 100 and
        // width 300 give 399, stored as 400. Restoring takes the 1 off again.
        p.right = g.right() + 1;
        p.bottom = g.bottom() + 1;
        profile.WriteString(kSection, name, format_window_placement(p));
    } else if (const auto p = parse_window_placement(profile.GetString(kSection, name, ""))) {
        window->setGeometry(QRect(QPoint(p->left, p->top), QPoint(p->right - 1, p->bottom - 1)));
        window->setVisible(p->showCommand != kShowHidden);
    }
    if (window->height() <= 0) window->hide();
}

CDlgLogo* create_logo_window(CMainFrame& frame, const std::string& profilePath) {
    auto* logo = new CDlgLogo(&frame);
    logo->hide();
    const std::string name = std::string("Logo") + "Main";
    // Name and path are captured by value because the callback runs after this function's own
    // strings are gone.
    logo->onSaveLayout = [logo, name, profilePath](bool save) {
        persist_window_placement(logo, save, name, profilePath);
    };
    return logo;
}
