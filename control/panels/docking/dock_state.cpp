/*
 * Checks, tidies and stores the layout of the dock bars. check_saved_bar_state repairs the row
 * lists of older layouts directly in the profile file, while clean_dock_rows works only on lists
 * in memory. Saving and restoring carry Qt's own state as base64 text in the same Summary section
 * that holds the Bars count, so both kinds of layout share one name.
 */
#include "control/panels/docking/dock_state.h"

#include <QMainWindow>
#include <algorithm>
#include <set>

#include "platform/profile/profile.h"

namespace {

std::string bar_section(const std::string& name, int index) { return name + "-Bar" + std::to_string(index); }
std::string entry_key(int index) { return "Bar#" + std::to_string(index); }

// Cuts one section's list at its first repeated id; true when it did.
bool check_one_section(const std::string& section, const std::filesystem::path& profile) {
    const int count = platform::get_private_profile_int(section.c_str(), "Bars", 0, profile);
    std::set<int> seen;
    for (int i = 0; i < count; ++i) {
        // A missing entry reads as -1, not 0, so a second missing one counts as a repetition and
        // cuts the list too.
        const int id = platform::get_private_profile_int(section.c_str(), entry_key(i).c_str(), -1, profile);
        if (id == 0) continue;
        if (seen.insert(id).second) continue;
        // The tail is deleted before the count shrinks: for 59400, 59401, 59400, 0 the repeat is
        // at 2, so Bar#2 and Bar#3 go and Bars becomes 2.
        for (int j = i; j < count; ++j)
            platform::write_private_profile_string(section.c_str(), entry_key(j).c_str(), nullptr, profile);
        platform::write_private_profile_string(section.c_str(), "Bars", std::to_string(i).c_str(), profile);
        return true;
    }
    return false;
}

}  // namespace

int check_saved_bar_state(const std::string& name, const std::filesystem::path& profile) {
    const std::string summary = name + "-Summary";
    const int bars = platform::get_private_profile_int(summary.c_str(), "Bars", 0, profile);
    int repaired = 0;
    // Does not stop at the first damaged section, so one call repairs them all.
    for (int b = 0; b < bars; ++b)
        if (check_one_section(bar_section(name, b), profile)) repaired = 1;
    return repaired;
}

void clean_dock_rows(std::vector<DockRowList>& lists) {
    for (const DockRowList& bar : lists) {
        // Bar 59400 has the placeholder 124936, and its own list and its last dock bar's list are
        // spared.
        const int placeholder = bar.barId + 0x10000;
        for (DockRowList& other : lists) {
            if (&other == &bar || other.barId == bar.lastDockBar) continue;
            std::replace(other.entries.begin(), other.entries.end(), placeholder, 0);
        }
    }
    // Runs after the placeholders are cleared, because those new zeros may now be trailing ones.
    // Zeros between rows stay.
    for (DockRowList& list : lists) {
        std::set<int> seen;
        for (int32_t& id : list.entries)
            if (id != 0 && !seen.insert(id).second) id = 0;
        while (!list.entries.empty() && list.entries.back() == 0) list.entries.pop_back();
        // An empty list gets its 0 here as well.
        list.entries.push_back(0);
    }
}

void save_dock_state(QMainWindow& frame, const std::string& name, const std::filesystem::path& profile) {
    const QByteArray state = frame.saveState().toBase64();
    const std::string summary = name + "-Summary";
    platform::write_private_profile_string(summary.c_str(), "QtState", state.toStdString().c_str(), profile);
}

bool restore_dock_state(QMainWindow& frame, const std::string& name, const std::filesystem::path& profile) {
    const std::string summary = name + "-Summary";
    const auto raw = platform::get_private_profile_raw(summary, "QtState", profile);
    if (!raw || raw->empty()) return false;
    return frame.restoreState(QByteArray::fromBase64(QByteArray::fromStdString(*raw)));
}
