/*
 * Keeps the list of options the technician may offer on the target machine without installing
 * them. Each activation compares the option manager's present state with what was listed before,
 * adding and removing only the differences, so ticks survive a return to the page. The ticked
 * entries are turned back into option names through their manager indexes.
 */
#include "Kitwright/core/made_available.h"

#include <algorithm>

#include "platform/files/files.h"

namespace kitwright {

void MadeAvailableList::Activate(const OptionMgrPtr& manager) {
    mivocfg::IMivoOptionMgr& options = kitoption::must(manager);
    const int count = option_count(options);
    if (manager != manager_) {
        // Indexes kept from another manager would name the wrong options, so list and table
        // restart together.
        manager_ = manager;
        entries_.clear();
        listed_.assign(static_cast<std::size_t>(count), false);
    }
    for (int i = 0; i < count; ++i) {
        const OptionPtr option = option_at(options, i);
        const std::string text = friendly_name(*option);
        if (!installed(*option) && valid_for_platform(options, option)) {
            // An entry already listed is left alone, which keeps its tick.
            if (!listed_[i]) entries_.push_back({text, i, false});
            listed_[i] = true;
        } else if (listed_[i]) {
            std::erase_if(entries_, [&](const OfferedOption& entry) {
                return platform::equals_nocase(entry.friendly_name, text);
            });
            listed_[i] = false;
        }
    }
    Sort();
}

void MadeAvailableList::Sort() {
    // Sorting moves entries but not their stored indexes, which still lead to the right options.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const OfferedOption& a, const OfferedOption& b) { return a.friendly_name < b.friendly_name; });
}

void MadeAvailableList::CheckAll(bool ticked) {
    for (OfferedOption& entry : entries_) entry.ticked = ticked;
}

std::vector<std::string> MadeAvailableList::TickedNames() const {
    std::vector<std::string> names;
    if (!manager_) return names;
    for (const OfferedOption& entry : entries_) {
        if (entry.ticked) names.push_back(name_of(*option_at(*manager_, entry.index)));
    }
    return names;
}

}  // namespace kitwright
