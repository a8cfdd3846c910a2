#pragma once
// The main window's saved docking layout. Older layouts list, per bar, the
// bar ids of its dock rows ("%s-Bar%d", entries "Bar#%d", 0 between rows);
// a bar listed twice in one list is a damaged layout. The geometry itself is
// kept in Qt's own saved state, since the row lists cannot describe Qt's dock
// areas.

#include <QByteArray>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class QMainWindow;

// Cuts every damaged row list at its first repetition; 1 when any was cut
// (the caller then uses its default layout).
int check_saved_bar_state(const std::string& name, const std::filesystem::path& profile);

// One bar's row list of a layout, and the bar's own id and last dock bar.
struct DockRowList {
    int barId = 0;
    int lastDockBar = 0;
    std::vector<std::int32_t> entries;
};
// Removes a bar's placeholders (id + 0x10000) from all lists but its last
// dock bar's, clears repeated ids, and ends each list with exactly one 0.
void clean_dock_rows(std::vector<DockRowList>& lists);

// Saves the window's dock layout under `name`; restore reports false when no
// usable layout was saved (the caller keeps its defaults).
void save_dock_state(QMainWindow& frame, const std::string& name, const std::filesystem::path& profile);
bool restore_dock_state(QMainWindow& frame, const std::string& name, const std::filesystem::path& profile);
