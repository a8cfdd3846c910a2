#include "MivoSetup/app/config_options.h"

#include <algorithm>

#include "Kitwright/option/option_plugin.h"
#include "MivoSetup/app/setup_strings.h"
#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "platform/com/class_registry.h"
#include "platform/log/safe_format.h"
#include "platform/profile/profile_file.h"

namespace setup {
namespace {

using namespace kitwright;

constexpr const char* kLoadFailed = "Error loading Base Machine Configuration file:\n --> %s";
constexpr const char* kGroupTaken =
    "Unable to Install '%s'.  An option of type '%s' is already installed. Please Remove '%s' and try again.";

std::string translated(std::string text) {
    shell::translate_app_string(text);
    return text;
}

}  // namespace

std::string translated_name(mivocfg::IMivoOptionObj& option) { return translated(friendly_name(option)); }

ConfigOptions::ConfigOptions(ManagerFactory makeManager) : makeManager_(std::move(makeManager)) {
    if (!makeManager_) {
        makeManager_ = [](OptionMgrPtr* manager) {
            return platform::com::create_instance("MivoCfg.MivoOptionMgr", manager);
        };
    }
}

ConfigOptions::~ConfigOptions() = default;

platform::com::HRESULT ConfigOptions::GetOptionMgr(std::shared_ptr<mivocfg::IMivoOptionMgr>* manager) {
    if (!manager_) throw kitoption::ComError(platform::com::E_POINTER, mivocfg::IMivoOptionMgr::kIid);
    *manager = manager_;
    return platform::com::S_OK;
}

bool ConfigOptions::Load(const std::string& data_folder, const std::string& base_file, bool show_hidden, QWidget* page,
                         kitoption::RECT area) {
    page_ = page;
    area_ = area;
    baseFile_ = base_file;
    manager_.reset();
    OptionMgrPtr made;
    std::int32_t loaded = 0;
    if (platform::com::succeeded(makeManager_(&made)) && made &&
        platform::com::succeeded(made->LoadAllOptions(data_folder, base_file, &loaded)) && loaded) {
        manager_ = std::move(made);
    } else {
        shell::show_message(platform::format_message(kLoadFailed, {base_file}), shell::MB_OK | shell::MB_ICONERROR);
        return false;
    }
    const auto folders = kitoption::plugin_folders(base_file, data_folder);
    for (int i = 0, n = option_count(*manager_); i < n; ++i) {
        const OptionPtr option = option_at(*manager_, i);
        if (!show_hidden && hidden(*option)) continue;
        AddOptionItem(option, kitoption::load_option_dialog(*manager_, *option, folders).dialog);
    }
    Select(entries_.empty() ? -1 : 0);
    return true;
}

int ConfigOptions::AddEntry(std::unique_ptr<OptionListItem> item, bool with_mark, bool ticked) {
    ConfigOptionEntry entry{translated_name(item->option()) + (with_mark && item->dialog() ? "..." : ""), ticked,
                            std::move(item)};
    const auto place =
        std::upper_bound(entries_.begin(), entries_.end(), entry.text,
                         [](const std::string& text, const ConfigOptionEntry& other) { return text < other.text; });
    const int index = static_cast<int>(place - entries_.begin());
    entries_.insert(place, std::move(entry));
    if (selected_ >= index) ++selected_;
    return index;
}

void ConfigOptions::AddOptionItem(const OptionPtr& option, kitoption::IOptionDialog* dialog) {
    kitoption::DialogHandle handed(dialog);
    // Unlike the package wizard, no defaults are loaded here: the settings
    // the machine has are the ones to show.
    if (dialog && platform::com::failed(dialog->Init(option, this, page_, area_))) handed.reset();
    auto item = std::make_unique<OptionListItem>(option, handed.get());
    if (!installed(*option)) {
        removed_.push_back(std::move(item));
        return;
    }
    const bool ticked = enabled(*option);
    AddEntry(std::move(item), true, ticked);
}

void ConfigOptions::Select(int index) {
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
    help_ = translated(help_text(item->option()));
}

bool ConfigOptions::RemoveEnabled() const { return selected_ >= 0 && !permanent(entries_[selected_].item->option()); }

void ConfigOptions::SetTick(int index, bool ticked) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return;
    Select(index);
    ConfigOptionEntry& entry = entries_[index];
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

void ConfigOptions::LoadDefaults() {
    if (current_ && current_->dialog()) current_->dialog()->LoadDefaults();
}

bool ConfigOptions::Remove() {
    if (!RemoveEnabled()) return false;
    const int index = selected_;
    OptionListItem& item = *entries_[index].item;
    add_setup_strings();
    if (shell::message_box_res_arg(IDS_REMOVE_OPTION, translated_name(item.option()),
                                   shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2) != shell::IDYES)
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

std::vector<OptionListItem*> ConfigOptions::RemovedItems() const {
    std::vector<OptionListItem*> list;
    for (const auto& item : removed_) list.push_back(item.get());
    return list;
}

bool ConfigOptions::CheckGroupConflicts(OptionListItem& item) {
    std::string message;
    for (int g = 0, n = group_count(item.option()); g < n; ++g) {
        const std::string group = group_at(item.option(), g);
        for (const ConfigOptionEntry& entry : entries_) {
            if (!in_group(entry.item->option(), group)) continue;
            message = platform::format_message(translated(kGroupTaken), {translated_name(item.option()), group,
                                                                         translated_name(entry.item->option())});
            break;
        }
    }
    if (message.empty()) return true;
    shell::show_message(message, shell::MB_OK | shell::MB_ICONWARNING);
    return false;
}

void ConfigOptions::Reinstall(const std::vector<OptionListItem*>& chosen) {
    for (OptionListItem* record : chosen) {
        const auto found =
            std::find_if(removed_.begin(), removed_.end(), [&](const auto& item) { return item.get() == record; });
        if (found == removed_.end() || !CheckGroupConflicts(*record)) continue;
        set_installed(record->option(), true);
        set_enabled(record->option(), true);
        AddEntry(std::move(*found), false, true);
        removed_.erase(found);
    }
}

bool ConfigOptions::Apply() {
    if (!manager_) return true;
    std::string errors;
    std::int32_t valid = 0;
    kitoption::check<mivocfg::IMivoOptionMgr>(manager_->ValidateOptionSelection(&errors, &valid));
    if (!errors.empty()) shell::show_message(errors, shell::MB_OK | shell::MB_ICONWARNING);
    return valid != 0;
}

void ConfigOptions::SetActive(int inch) {
    for (const ConfigOptionEntry& entry : entries_) {
        if (entry.item->dialog()) entry.item->dialog()->SetInchUnits(inch);
    }
}

bool ConfigOptions::Close() {
    if (closed_ || !manager_) return false;
    closed_ = true;
    bool changed = false;
    for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i) {
        OptionListItem& item = *entries_[i].item;
        if (!item.dialog()) continue;
        // A dialog that leaves the report alone counts as a change.
        std::int32_t report = 1;
        item.dialog()->Save(enabled(item.option()) ? 1 : 0, installed(item.option()) ? 1 : 0, cancelled_ ? 0 : 1,
                            &report);
        if (report != 0) changed = true;
    }
    current_ = nullptr;
    entries_.clear();
    bool rebuild = changed;
    if (!cancelled_) rebuild = manager_->SaveOptions(changed ? 1 : 0) == platform::com::S_OK || changed;
    if (!rebuild) return false;
    platform::ProfileFile(baseFile_.c_str()).WriteString("Options", "Rebuild", "1");
    return true;
}

}  // namespace setup
