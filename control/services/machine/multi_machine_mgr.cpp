/*
 * Lists the machine configurations found on disk and records the one chosen. Scan walks the '+'
 * model folders and their '#' configuration folders and fills `list_`; Choose picks an entry from
 * it, by itself or through the chooser, and Select keeps the folder and writes model and serial to
 * the user's ini file. Callers read GetSelectedPath after Choose has returned kChooseDone. The
 * folder path is the identity of an entry, while the display name and list text serve the
 * operator.
 */
#include "control/services/machine/multi_machine_mgr.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>

#include "control/services/language/translate.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

// Sub-folders of `folder` whose names begin with `prefix`, in name order
// (without case), so that the list reads the same on every system.
std::vector<fs::path> sub_folders(const std::string& folder, char prefix) {
    std::vector<fs::path> found;
    std::error_code ec;
    // With the error code overload, a folder that cannot be opened gives an end iterator, hence an
    // empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name[0] == prefix && entry.is_directory(ec)) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return ::strcasecmp(a.filename().c_str(), b.filename().c_str()) < 0;
    });
    return found;
}

bool has_file(const fs::path& folder, const char* name) {
    return platform::find_path_nocase(folder / name).has_value();
}

// The serial text: after the last "/#", without the trailing '/'.
std::string serial_of(const std::string& folder) {
    std::string text = folder;
    while (!text.empty() && text.back() == '/') text.pop_back();
    // "/d/+M/#12/" gives "12"; a path without "/#" gives an empty serial.
    const size_t mark = text.rfind("/#");
    return mark == std::string::npos ? std::string() : text.substr(mark + 2);
}

size_t index_of(const std::vector<MachineIdent>& list, const std::string& folder) {
    // Returns the list's size when no entry matches, which Choose tests for as "not found".
    for (size_t i = 0; i < list.size(); ++i)
        if (platform::equals_nocase(list[i].folder, platform::add_trailing_separator(folder))) return i;
    return list.size();
}

}  // namespace

std::string model_display_name(const std::string& model_code) {
    struct Longer {
        const char* code;
        const char* name;
    } longer[] = {{"PELLWICK", "Pellwick 1100"},
                  {"TARKELIX", "Tarkelix 2200"},
                  {"ORVALO", "Orvalo 3300"},
                  {"VEMMO", "Vemmo 4400"}};
    // The whole code has to match, without case; an unlisted code is shown as it is.
    for (const auto& l : longer)
        if (platform::equals_nocase(model_code, l.code)) return l.name;
    return model_code;
}

void save_active_machine(const std::string& config_folder, const std::string& user_ini) {
    std::string text = config_folder;
    while (!text.empty() && text.back() == '/') text.pop_back();
    const size_t mark = text.rfind("/#");
    if (mark == std::string::npos) return;
    // Both marks are found before anything is written, so a path of another form leaves the
    // recorded pair alone. In "/d/+VEMMO/#12" `plus` is 2 and `mark` is 9, so the model is the 5
    // characters from 4 and the serial starts at 11.
    const size_t plus = text.rfind("/+", mark);
    if (plus == std::string::npos) return;
    const platform::ProfileFile ini(user_ini);
    ini.WriteString("Settings", "ActiveModel", text.substr(plus + 2, mark - plus - 2));
    ini.WriteString("Settings", "ActiveConfig", text.substr(mark + 2));
}

CMultiMachineMgr::CMultiMachineMgr(std::string data_folder, std::string user_ini)
    : data_folder_(platform::add_trailing_separator(std::move(data_folder))), user_ini_(std::move(user_ini)) {}

int CMultiMachineMgr::Scan(bool rescan) {
    if (rescan) list_.clear();
    // A filled list is reused; an empty one is not remembered as a result, so the next call
    // searches the disk again.
    if (!list_.empty()) return static_cast<int>(list_.size());
    for (const auto& model : sub_folders(data_folder_, '+')) {
        if (has_file(model, "Model.dat")) ScanModelFolder(model.string());
    }
    return static_cast<int>(list_.size());
}

int CMultiMachineMgr::ScanModelFolder(const std::string& model_folder) {
    int added = 0;
    // Appends without looking for duplicates, which is why a rescan clears the list first.
    for (const auto& config : sub_folders(model_folder, '#')) added += AddConfig(config.string());
    return added;
}

int CMultiMachineMgr::AddConfig(const std::string& folder) {
    const std::string path = platform::add_trailing_separator(folder);
    // A file of this name hides the configuration from the list.
    if (has_file(path, "Ignore.me")) return 0;
    const auto mcf = platform::find_path_nocase(fs::path(path) / "Machine.mcf");
    if (!mcf) return 0;
    MachineIdent ident;
    // The display name comes from the model in Machine.mcf, not from the folder's name.
    ident.display_name = model_display_name(platform::get_private_profile_string("Settings", "Model", "", *mcf));
    ident.serial = serial_of(path);
    ident.list_text = ident.display_name + ": " + ident.serial;
    ident.folder = path;
    list_.push_back(std::move(ident));
    return 1;
}

int CMultiMachineMgr::Choose(const std::string& current_folder, bool& changed, bool allow_automatic,
                             bool confirm_restart, MachineChooser& chooser) {
    // Also the value left behind when the choice is cancelled or nothing is installed, so the
    // return code has to be tested first.
    changed = true;
    if (list_.empty() && Scan() == 0) return kChooseNothingInstalled;
    size_t chosen = 0;
    if (!(allow_automatic && list_.size() == 1)) {
        // When the current folder is not listed, `current` equals the list's size. The chooser
        // then marks entry 0, and any valid answer counts as a change.
        const size_t current = index_of(list_, current_folder);
        const std::string current_name = current < list_.size() ? list_[current].display_name : "<not found>";
        const auto answer = chooser.choose(list_, current < list_.size() ? current : 0, current_name);
        // An index outside the list is treated like a cancelled dialog.
        if (!answer || *answer >= list_.size()) return kChooseCancelled;
        chosen = *answer;
        if (chosen == current) {
            changed = false;
        } else if (confirm_restart &&
                   message_box_tr("If you change the machine, the application will be restarted for the "
                                  "changes to take effect. Are you sure you want to use the selected "
                                  "machine?",
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            return kChooseCancelled;
        }
    }
    // Runs even when the current machine was picked again, so GetSelectedPath is set after each
    // successful choice.
    Select(list_[chosen]);
    return kChooseDone;
}

void CMultiMachineMgr::Select(const MachineIdent& ident) {
    selected_ = ident.folder;
    save_active_machine(ident.folder, user_ini_);
}

}  // namespace shell
