#include "Kitwright/core/installed_options.h"

#include <algorithm>

#include "Kitwright/option/option_plugin.h"
#include "control/services/common/message_box.h"
#include "platform/files/files.h"
#include "platform/log/safe_format.h"

namespace kitwright {
namespace {

constexpr const char* kRemoveQuestion =
    "Removed options cannot be enabled or configured.\nYou can reinstall options once they have been "
    "removed.\n\nRemove "
    "the '%s' option?";
constexpr const char* kGroupTaken =
    "Unable to Install '%s'.  An option of type '%s' is already installed.\nPlease Remove '%s' and try again.";
constexpr const char* kSaveFailed = "Error Saving Configuration File!";

}  // namespace

InstalledOptions::~InstalledOptions() { Clear(); }

platform::com::HRESULT InstalledOptions::GetOptionMgr(std::shared_ptr<mivocfg::IMivoOptionMgr>* manager) {
    if (!app_.ManagerPtr()) throw kitoption::ComError(platform::com::E_POINTER, mivocfg::IMivoOptionMgr::kIid);
    *manager = app_.ManagerPtr();
    return platform::com::S_OK;
}

std::string InstalledOptions::EntryText(OptionListItem& item, bool with_mark) {
    return friendly_name(item.option()) + (with_mark && item.dialog() ? "..." : "");
}

void InstalledOptions::Clear() {
    current_ = nullptr;
    selected_ = -1;
    entries_.clear();
    removed_.clear();
}

int InstalledOptions::AddEntry(ItemPtr item, bool with_mark) {
    OptionEntry entry{EntryText(*item, with_mark), enabled(item->option()), std::move(item)};
    const auto place = std::upper_bound(entries_.begin(), entries_.end(), entry.text,
                                        [](const std::string& text, const OptionEntry& e) { return text < e.text; });
    const int index = static_cast<int>(place - entries_.begin());
    entries_.insert(place, std::move(entry));
    if (selected_ >= index) ++selected_;
    return index;
}

void InstalledOptions::AddOptionItem(const OptionPtr& option, kitoption::IOptionDialog* dialog) {
    kitoption::DialogHandle handed(dialog);
    if (dialog) {
        if (platform::com::failed(dialog->Init(option, this, page_, placement_)))
            handed.reset();
        else
            dialog->LoadDefaults();
    }
    auto item = std::make_unique<OptionListItem>(option, handed.get());
    if (!installed(*option))
        removed_.push_back(std::move(item));
    else
        AddEntry(std::move(item), true);
}

void InstalledOptions::LoadOptionList(bool show_hidden) {
    mivocfg::IMivoOptionMgr& manager = app_.Manager();
    const std::string platform = manager_platform(manager);
    // A new manager (the machine-type page's Next) holds new option objects,
    // so records of the old one would edit options nobody saves.
    if (built_ && platform == platform_ && manager_ == app_.ManagerPtr()) return;
    Clear();
    built_ = true;
    manager_ = app_.ManagerPtr();
    platform_ = platform;
    const auto folders = kitoption::plugin_folders(app_.platform_folder + "_Machine.mcf", app_.ProgramFolder());
    for (int i = 0, n = option_count(manager); i < n; ++i) {
        const OptionPtr option = option_at(manager, i);
        if (!valid_for_platform(manager, option) || (hidden(*option) && !show_hidden)) continue;
        AddOptionItem(option, kitoption::load_option_dialog(manager, *option, folders).dialog);
    }
    Select(entries_.empty() ? -1 : 0);
}

void InstalledOptions::Activate() {
    std::vector<ItemPtr> taken_out;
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
            AddEntry(std::move(*it), true);
            it = removed_.erase(it);
        } else {
            ++it;
        }
    }
    for (ItemPtr& item : taken_out) removed_.push_back(std::move(item));
    if (selected_ < 0) Select(entries_.empty() ? -1 : 0);
}

void InstalledOptions::Select(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) {
        selected_ = -1;
        help_.clear();
        return;
    }
    selected_ = index;
    OptionListItem* item = entries_[index].item.get();
    if (item != current_) {
        if (current_ && current_->dialog()) current_->dialog()->Show(0, 1);
        current_ = item;
        if (item->dialog()) {
            set_enabled(item->option(), entries_[index].ticked);
            item->dialog()->Show(1, entries_[index].ticked ? 1 : 0);
        }
        help_ = help_text(item->option());
    }
}

bool InstalledOptions::RemoveEnabled() const {
    return selected_ >= 0 && !permanent(entries_[selected_].item->option());
}

void InstalledOptions::SetTick(int index, bool ticked) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return;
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

void InstalledOptions::LoadDefaults() {
    if (current_ && current_->dialog()) current_->dialog()->LoadDefaults();
}

bool InstalledOptions::Remove() {
    if (!RemoveEnabled()) return false;
    const int index = selected_;
    OptionListItem& item = *entries_[index].item;
    const std::string question = platform::format_message(kRemoveQuestion, {friendly_name(item.option())});
    if (shell::show_message(question, shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2) != shell::IDYES)
        return false;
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
    Select(std::min(index, static_cast<int>(entries_.size()) - 1));
    return true;
}

std::vector<OptionListItem*> InstalledOptions::Reinstallable() const {
    std::vector<OptionListItem*> list;
    for (const ItemPtr& item : removed_) {
        if (platform::equals_nocase(option_platform(item->option()), platform_)) list.push_back(item.get());
    }
    return list;
}

bool InstalledOptions::CheckGroupConflicts(mivocfg::IMivoOptionObj& option) {
    for (int g = group_count(option) - 1; g >= 0; --g) {
        const std::string group = group_at(option, g);
        if (group.empty()) continue;
        for (const OptionEntry& entry : entries_) {
            if (!in_group(entry.item->option(), group)) continue;
            shell::show_message(platform::format_message(
                                    kGroupTaken, {friendly_name(option), group, friendly_name(entry.item->option())}),
                                shell::MB_OK | shell::MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

void InstalledOptions::Reinstall(const std::vector<OptionListItem*>& chosen) {
    for (OptionListItem* record : chosen) {
        const auto found =
            std::find_if(removed_.begin(), removed_.end(), [&](const ItemPtr& item) { return item.get() == record; });
        if (found == removed_.end() || !CheckGroupConflicts(record->option())) continue;
        set_installed(record->option(), true);
        set_enabled(record->option(), true);
        const int index = AddEntry(std::move(*found), true);
        entries_[index].ticked = true;
        removed_.erase(found);
    }
}

bool InstalledOptions::ValidateSelection() {
    std::string errors;
    std::int32_t valid = 0;
    kitoption::check<mivocfg::IMivoOptionMgr>(app_.Manager().ValidateOptionSelection(&errors, &valid));
    if (!errors.empty()) shell::show_message(errors, shell::MB_OK | shell::MB_ICONWARNING);
    return valid != 0;
}

bool InstalledOptions::Next() {
    if (!ValidateSelection()) return false;
    const auto ini = config_ini(app_.Manager());
    ini->AddValue("Settings", "SN", app_.serial_number);
    ini->AddValue("Options", "Rebuild", "1");
    ini->AddValue("Settings", "Model", app_.model);
    for (const OptionEntry& entry : entries_) {
        kitoption::IOptionDialog* dialog = entry.item->dialog();
        if (!dialog) continue;
        std::int32_t changed = 0;
        if (dialog->Save(enabled(entry.item->option()) ? 1 : 0, 1, 1, &changed) != 0) return false;
    }
    if (platform::com::failed(app_.Manager().SaveOptions(1))) {
        shell::show_message(kSaveFailed, shell::MB_OK | shell::MB_ICONERROR);
        return false;
    }
    return true;
}

}  // namespace kitwright
