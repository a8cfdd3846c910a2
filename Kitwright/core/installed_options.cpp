/*
 * Fills the installed-options page from the option manager and saves the page when the user moves
 * on. LoadOptionList must run first, since it records the platform and manager that the lists
 * belong to and attaches a dialog to each option. Removing and reinstalling are gated by a
 * question and a group check, and Next validates, writes the machine's keys, lets the dialogs save
 * and finally has the manager write its options.
 */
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

platform::com::HRESULT InstalledOptions::GetOptionMgr(std::shared_ptr<mivocfg::IMivoOptionMgr>* manager) {
    // Absence is raised as an exception, so a caller that gets a return value also gets a usable
    // manager.
    if (!app_.ManagerPtr()) throw kitoption::ComError(platform::com::E_POINTER, mivocfg::IMivoOptionMgr::kIid);
    *manager = app_.ManagerPtr();
    return platform::com::S_OK;
}

// The lists are rebuilt only for another platform or manager; a different show_hidden alone keeps
// the present ones.
void InstalledOptions::LoadOptionList(bool show_hidden) {
    mivocfg::IMivoOptionMgr& manager = app_.Manager();
    const std::string platform = manager_platform(manager);
    // A new manager (the machine-type page's Next) holds new option objects,
    // so records of the old one would edit options nobody saves.
    if (built_ && platform == platform_ && manager_ == app_.ManagerPtr()) return;
    Clear();
    built_ = true;
    // Holding a shared pointer keeps the old manager alive, so a new one cannot reuse its address
    // and be mistaken for it.
    manager_ = app_.ManagerPtr();
    platform_ = platform;
    const auto folders = kitoption::plugin_folders(app_.platform_folder + "_Machine.mcf", app_.ProgramFolder());
    for (int i = 0, n = option_count(manager); i < n; ++i) {
        const OptionPtr option = option_at(manager, i);
        // Options of other platforms are left out even when hidden ones are wanted.
        if (!valid_for_platform(manager, option) || (hidden(*option) && !show_hidden)) continue;
        AddOptionItem(option, kitoption::load_option_dialog(manager, *option, folders).dialog, page_, placement_);
    }
    // Selects the first entry, or -1 for none when the filter let nothing through.
    Select(Entries().empty() ? -1 : 0);
}

bool InstalledOptions::ConfirmRemove(mivocfg::IMivoOptionObj& option) {
    const std::string question = platform::format_message(kRemoveQuestion, {friendly_name(option)});
    return shell::show_message(question, shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2) ==
           shell::IDYES;
}

std::vector<OptionListItem*> InstalledOptions::Reinstallable() const {
    std::vector<OptionListItem*> list;
    for (const ItemPtr& item : Removed()) {
        // The pointers belong to the removed records and must not be kept after those records
        // change.
        if (platform::equals_nocase(option_platform(item->option()), platform_)) list.push_back(item.get());
    }
    return list;
}

bool InstalledOptions::CheckGroupConflicts(mivocfg::IMivoOptionObj& option) {
    // An option may belong to several groups, and one taken group is enough to refuse it. The
    // first conflict found is shown and ends the search, so the user sees one message at a time.
    for (int g = group_count(option) - 1; g >= 0; --g) {
        const std::string group = group_at(option, g);
        if (group.empty()) continue;
        for (const OptionEntry& entry : Entries()) {
            if (!in_group(entry.item->option(), group)) continue;
            shell::show_message(platform::format_message(
                                    kGroupTaken, {friendly_name(option), group, friendly_name(entry.item->option())}),
                                shell::MB_OK | shell::MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

bool InstalledOptions::ValidateSelection() {
    std::string errors;
    std::int32_t valid = 0;
    kitoption::check<mivocfg::IMivoOptionMgr>(app_.Manager().ValidateOptionSelection(&errors, &valid));
    // Text and verdict are independent: a message may be shown while the selection still counts as
    // valid.
    if (!errors.empty()) shell::show_message(errors, shell::MB_OK | shell::MB_ICONWARNING);
    return valid != 0;
}

bool InstalledOptions::Next() {
    if (!ValidateSelection()) return false;
    const auto ini = config_ini(app_.Manager());
    // These keys go in before the dialogs save, so they stay set even if a later step keeps the
    // wizard on the page.
    ini->AddValue("Settings", "SN", app_.serial_number);
    ini->AddValue("Options", "Rebuild", "1");
    ini->AddValue("Settings", "Model", app_.model);
    for (const OptionEntry& entry : Entries()) {
        kitoption::IOptionDialog* dialog = entry.item->dialog();
        if (!dialog) continue;
        std::int32_t changed = 0;
        // Any result but 0 stops at once: the dialogs after this one are not saved and the manager
        // does not write its options. Nothing is shown here for that case.
        if (dialog->Save(enabled(entry.item->option()) ? 1 : 0, 1, 1, &changed) != 0) return false;
    }
    if (platform::com::failed(app_.Manager().SaveOptions(1))) {
        shell::show_message(kSaveFailed, shell::MB_OK | shell::MB_ICONERROR);
        return false;
    }
    return true;
}

}  // namespace kitwright
