/*
 * Keeps the installed options as a sorted list with ticks and the uninstalled ones as removed
 * records, and passes the user's actions on to the options and their plug-in dialogs.
 * AddOptionItem files an option; Remove, Reinstall and FollowInstalledFlags move its record
 * between the two lists. selected_ is an index and has to be adjusted when entries shift, while
 * current_ points at the record selected last and must be cleared before that record leaves the
 * entries.
 */
#include "Kitwright/option/option_list.h"

#include <algorithm>

namespace kitoption {

using namespace kitwright;

OptionList::~OptionList() { Clear(); }

void OptionList::ClearEntries() {
    current_ = nullptr;
    selected_ = -1;
    entries_.clear();
}

void OptionList::Clear() {
    ClearEntries();
    removed_.clear();
}

// Equal texts keep their order of arrival, since upper_bound finds the place after them. A
// selection at or behind the new place moves with its entry: with selected_ 2 and an insertion at
// 1 it becomes 3.
int OptionList::AddEntry(ItemPtr item, bool with_mark, bool ticked) {
    // The braces evaluate left to right, so the item is read for its text before it is moved.
    OptionEntry entry{NameOf(item->option()) + (with_mark && item->dialog() ? "..." : ""), ticked, std::move(item)};
    const auto place = std::upper_bound(entries_.begin(), entries_.end(), entry.text,
                                        [](const std::string& text, const OptionEntry& e) { return text < e.text; });
    const int index = static_cast<int>(place - entries_.begin());
    entries_.insert(place, std::move(entry));
    if (selected_ >= index) ++selected_;
    return index;
}

void OptionList::AddOptionItem(const OptionPtr& option, IOptionDialog* dialog, QWidget* page, RECT placement) {
    // Holds the loader's reference until the method ends. After a failed Init it is released at
    // once and the record gets null; otherwise the record takes its own reference first, so the
    // dialog outlives this handle.
    DialogHandle handed(dialog);
    if (dialog) {
        if (platform::com::failed(dialog->Init(option, this, page, placement)))
            handed.reset();
        else if (rules_.load_defaults_on_init)
            dialog->LoadDefaults();
    }
    auto item = std::make_unique<OptionListItem>(option, handed.get());
    if (!installed(*option)) {
        removed_.push_back(std::move(item));
        return;
    }
    const bool ticked = enabled(*option);
    AddEntry(std::move(item), true, ticked);
}

void OptionList::FollowInstalledFlags() {
    std::vector<ItemPtr> taken_out;
    // Runs backwards so that erasing entry i leaves the indexes still to be visited unchanged.
    for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i) {
        if (installed(entries_[i].item->option())) continue;
        if (current_ == entries_[i].item.get()) current_ = nullptr;
        taken_out.push_back(std::move(entries_[i].item));
        entries_.erase(entries_.begin() + i);
        if (selected_ == i) selected_ = -1;
        if (selected_ > i) --selected_;
    }
    for (auto it = removed_.begin(); it != removed_.end();) {
        if (installed((*it)->option())) {
            const bool ticked = enabled((*it)->option());
            AddEntry(std::move(*it), true, ticked);
            it = removed_.erase(it);
        } else {
            ++it;
        }
    }
    for (ItemPtr& item : taken_out) removed_.push_back(std::move(item));
    if (selected_ < 0) Select(entries_.empty() ? -1 : 0);
}

void OptionList::Select(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) {
        selected_ = -1;
        help_.clear();
        return;
    }
    selected_ = index;
    OptionListItem* item = entries_[index].item.get();
    if (item == current_) return;
    if (current_ && current_->dialog()) current_->dialog()->Show(0, 1);
    current_ = item;
    if (item->dialog()) {
        set_enabled(item->option(), entries_[index].ticked);
        item->dialog()->Show(1, entries_[index].ticked ? 1 : 0);
    }
    help_ = HelpOf(item->option());
}

bool OptionList::RemoveEnabled() const { return selected_ >= 0 && !permanent(entries_[selected_].item->option()); }

void OptionList::SetTick(int index, bool ticked) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return;
    // Selecting first shows a newly selected dialog with the old tick, so the change reaches it
    // through Enable: from off to on, Select writes false and calls Show(1, 0), then the flags
    // differ and Enable(1) follows.
    Select(index);
    OptionEntry& entry = entries_[index];
    if (!ticked && always_enabled(entry.item->option())) {
        entry.ticked = true;
        return;
    }
    entry.ticked = ticked;
    if (enabled(entry.item->option()) != ticked) {
        set_enabled(entry.item->option(), ticked);
        if (entry.item->dialog()) entry.item->dialog()->Enable(ticked ? 1 : 0);
    }
}

void OptionList::LoadDefaults() {
    if (current_ && current_->dialog()) current_->dialog()->LoadDefaults();
}

bool OptionList::Remove() {
    if (!RemoveEnabled()) return false;
    const int index = selected_;
    OptionListItem& item = *entries_[index].item;
    if (!ConfirmRemove(item.option())) return false;
    if (&item == current_) {
        if (item.dialog()) {
            std::int32_t changed = 0;
            item.dialog()->Show(0, 1);
            item.dialog()->Save(enabled(item.option()) ? 1 : 0, 0, 1, &changed);
        }
        set_installed(item.option(), false);
        current_ = nullptr;
    }
    removed_.push_back(std::move(entries_[index].item));
    entries_.erase(entries_.begin() + index);
    selected_ = -1;
    // The entry that moved up is selected, or else the new last one: removing index 2 of 3 gives
    // min(2, 1) = 1, and removing the sole entry gives -1, which selects nothing.
    Select(std::min(index, static_cast<int>(entries_.size()) - 1));
    return true;
}

void OptionList::Reinstall(const std::vector<OptionListItem*>& chosen) {
    for (OptionListItem* record : chosen) {
        const auto found =
            std::find_if(removed_.begin(), removed_.end(), [&](const ItemPtr& item) { return item.get() == record; });
        // The lookup compares addresses only, so a record no longer in removed_, or listed twice
        // in `chosen`, is skipped without being touched.
        if (found == removed_.end() || !MayReinstall(*record)) continue;
        set_installed(record->option(), true);
        set_enabled(record->option(), true);
        AddEntry(std::move(*found), rules_.mark_reinstalled, true);
        removed_.erase(found);
    }
}

}  // namespace kitoption
