// The workspace of the last run, restored once at start: the program
// windows that were open, the first screen layout of a fresh installation,
// always-on-top, and the operator's own keyboard accelerators.

#include <QAction>
#include <QLayout>
#include <QMdiSubWindow>
#include <QTimer>
#include <set>

#include "control/frame/accel_keys.h"
#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "control/frame/screen_layout.h"
#include "control/frame/window_placement.h"
#include "control/editor/nc_documents.h"
#include "platform/log/logger.h"
#include "platform/profile/profile_file.h"

namespace {

// A reopened program window takes its old place.
void place_program_window(QWidget* window, const std::string& text) {
    const std::optional<WindowPlacement> p = parse_window_placement(text);
    if (!window || !p) return;
    window->setGeometry(QRect(QPoint(p->left, p->top), QPoint(p->right - 1, p->bottom - 1)));
    if (p->flags & WindowPlacement::kWasMaximised) window->showMaximized();
}

}  // namespace

void CMainFrame::RestoreWorkspace(bool onTop) {
    const platform::ProfileFile profile(host_.ProfilePath());
    const bool fresh =
        profile.GetInt("Defaults", "WindowStateVersion", 0) == 0 || profile.GetInt("TBMain-Summary", "Bars", 0) == 0;
    if (!host_.ELearning()) NCDocuments::Instance().ReopenDocuments(host_.ProfilePath(), place_program_window);
    if (fresh || host_.ELearning()) {
        if (QLayout* frameLayout = layout()) frameLayout->activate();
        // The command line's program is open already (start-up opened it).
        const int first = host_.CommandLineProgram().empty() ? LAYOUT_PREPARATION : LAYOUT_RUN_AND_EDIT;
        ApplyScreenLayout(first);
        // Once more when the frame has its final size on the screen.
        QTimer::singleShot(0, this, [this, first] {
            if (screenPos_ == first) ApplyScreenLayout(first);
        });
    }
    SetOnTop(onTop);
    const std::string folder = host_.UserDataFolder();
    if (!folder.empty()) LoadAccelerators(folder + kAccelFileName);
}

int CMainFrame::LoadAccelerators(const std::string& path) {
    const std::vector<AccelEntry> entries = read_accel_file(path);
    if (entries.empty()) return 0;
    // The keys the program defines win: the file only adds keys.
    std::set<QKeySequence> bound;
    for (const QAction* action : findChildren<QAction*>())
        for (const QKeySequence& key : action->shortcuts()) bound.insert(key);
    int added = 0;
    for (const AccelEntry& entry : entries) {
        const QKeySequence key = accel_key_sequence(entry);
        if (key.isEmpty() || bound.count(key)) continue;
        auto* action = new QAction(this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        const unsigned id = entry.command;
        // Through OnCommand: the key runs its command only when its state rule allows.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        addAction(action);
        bound.insert(key);
        ++added;
    }
    platform::log_message(platform::LOG_VERBOSE,
                          "Keyboard accelerators added from " + path + ": " + std::to_string(added));
    return added;
}
