/*
 * Fills the options list from an option manager, guards changes to it, and writes the outcome when
 * the sheet closes. Load comes first: it stores the manager that GetOptionMgr hands out and that
 * Apply and Close test for. Its entries pair an option with a dialog that may be null, which the
 * later loops check. SheetClosing sets the cancel flag that Close reads, so it has to be called
 * before Close. Close goes through its steps once per object.
 */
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

ConfigOptions::ConfigOptions(ManagerFactory makeManager)
    : OptionList({.load_defaults_on_init = false, .mark_reinstalled = false}), makeManager_(std::move(makeManager)) {
    // An empty factory falls back to the registered class; a caller can pass its own to supply a
    // different manager.
    if (!makeManager_) {
        makeManager_ = [](OptionMgrPtr* manager) {
            return platform::com::create_instance("MivoCfg.MivoOptionMgr", manager);
        };
    }
}

platform::com::HRESULT ConfigOptions::GetOptionMgr(std::shared_ptr<mivocfg::IMivoOptionMgr>* manager) {
    // Throws instead of returning the failure, so a caller that gets a result at all has S_OK and
    // a manager that is not null.
    if (!manager_) throw kitoption::ComError(platform::com::E_POINTER, mivocfg::IMivoOptionMgr::kIid);
    *manager = manager_;
    return platform::com::S_OK;
}

bool ConfigOptions::Load(const std::string& data_folder, const std::string& base_file, bool show_hidden, QWidget* page,
                         kitoption::RECT area) {
    baseFile_ = base_file;
    // The old manager goes before the new one is made. After a failed load manager_ is therefore
    // null, Apply returns true and Close returns false.
    manager_.reset();
    OptionMgrPtr made;
    std::int32_t loaded = 0;
    // A success code alone is not enough: the pointer must be set and the loaded flag nonzero too.
    // The order matters, as made is used only after it was tested.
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
        // A hidden option gets no entry here, so the later loops over Entries() pass it by.
        if (!show_hidden && hidden(*option)) continue;
        AddOptionItem(option, kitoption::load_option_dialog(*manager_, *option, folders).dialog, page, area);
    }
    Select(Entries().empty() ? -1 : 0);
    return true;
}

std::string ConfigOptions::NameOf(mivocfg::IMivoOptionObj& option) const { return translated_name(option); }

std::string ConfigOptions::HelpOf(mivocfg::IMivoOptionObj& option) const { return translated(help_text(option)); }

bool ConfigOptions::ConfirmRemove(mivocfg::IMivoOptionObj& option) {
    // Registered before the box below looks up its text. The second button is the default, so
    // Enter alone does not remove the option.
    add_setup_strings();
    return shell::message_box_res_arg(IDS_REMOVE_OPTION, translated_name(option),
                                      shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2) == shell::IDYES;
}

std::vector<OptionListItem*> ConfigOptions::RemovedItems() const {
    std::vector<OptionListItem*> list;
    // The pointers stay owned by the removed list and are good only as long as it holds the items.
    for (const auto& item : Removed()) list.push_back(item.get());
    return list;
}

bool ConfigOptions::CheckGroupConflicts(OptionListItem& item) {
    std::string message;
    // An option may belong to several groups, and the item must not itself be in Entries(), or it
    // would meet its own group.
    for (int g = 0, n = group_count(item.option()); g < n; ++g) {
        const std::string group = group_at(item.option(), g);
        for (const ConfigOptionEntry& entry : Entries()) {
            if (!in_group(entry.item->option(), group)) continue;
            message = platform::format_message(translated(kGroupTaken), {translated_name(item.option()), group,
                                                                         translated_name(entry.item->option())});
            // Leaves only the search within this group. With groups A and B both taken, the text
            // for B replaces the one for A, and a single box is shown.
            break;
        }
    }
    if (message.empty()) return true;
    shell::show_message(message, shell::MB_OK | shell::MB_ICONWARNING);
    return false;
}

bool ConfigOptions::Apply() {
    if (!manager_) return true;
    std::string errors;
    std::int32_t valid = 0;
    kitoption::check<mivocfg::IMivoOptionMgr>(manager_->ValidateOptionSelection(&errors, &valid));
    // Text and verdict are separate: a message may be shown while valid is nonzero, and the sheet
    // then still closes.
    if (!errors.empty()) shell::show_message(errors, shell::MB_OK | shell::MB_ICONWARNING);
    return valid != 0;
}

void ConfigOptions::SetActive(int inch) {
    for (const ConfigOptionEntry& entry : Entries()) {
        if (entry.item->dialog()) entry.item->dialog()->SetInchUnits(inch);
    }
}

bool ConfigOptions::Close() {
    if (closed_ || !manager_) return false;
    closed_ = true;
    bool changed = false;
    for (int i = static_cast<int>(Entries().size()) - 1; i >= 0; --i) {
        OptionListItem& item = *Entries()[i].item;
        if (!item.dialog()) continue;
        // A dialog that leaves the report alone counts as a change.
        std::int32_t report = 1;
        // Called on cancel too, with 0 as the third flag, so a plug-in hears of both endings.
        item.dialog()->Save(enabled(item.option()) ? 1 : 0, installed(item.option()) ? 1 : 0, cancelled_ ? 0 : 1,
                            &report);
        if (report != 0) changed = true;
    }
    // The loop above holds references into the entries, so they are cleared only after the last
    // Save call.
    ClearEntries();
    bool rebuild = changed;
    // On cancel SaveOptions is skipped and the dialogs' reports alone decide. On OK exactly S_OK
    // asks for a rebuild, not just a success code: S_FALSE with no change gives false, while a
    // failure with changed set still gives true.
    if (!cancelled_) rebuild = manager_->SaveOptions(changed ? 1 : 0) == platform::com::S_OK || changed;
    if (!rebuild) return false;
    platform::ProfileFile(baseFile_.c_str()).WriteString("Options", "Rebuild", "1");
    return true;
}

}  // namespace setup
