/*
 * Settles which machine configuration is active at start-up, and copies the current one under a
 * new serial. Selection tries the command line, then the recorded last machine, then the chooser,
 * and each of them ends in LoadMachineConfigInfo, which fills the caller's `info`. A choice made
 * by command line or chooser is recorded in the user's ini file, where last_machine_folder finds
 * it at the next start. Folder strings have to end in '/', because names are appended to them
 * directly.
 */
#include "control/services/machine/machine_selection.h"

#include <cctype>
#include <filesystem>

#include "control/services/common/folder_name.h"
#include "platform/log/safe_format.h"
#include "control/services/common/string_table.h"
#include "control/services/folders/user_folders.h"
#include "control/services/language/translate.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

std::string upper(std::string text) {
    // toupper is undefined for negative values, so a char above 127 has to pass through unsigned
    // char.
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string& text) {
    // Strips blanks and tabs; a text of nothing else becomes empty.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The last machine used: the user's [Settings], else the installation's
// Mivo.INI [General] (then copied into the user's file).
std::string last_machine_folder(const MachineSelectionInput& input) {
    const platform::ProfileFile user(input.user_ini);
    std::string model = user.GetString("Settings", "ActiveModel", "");
    std::string config = user.GetString("Settings", "ActiveConfig", "");
    // Model and serial count as a pair: if either is missing, both are read from Mivo.INI, so the
    // path cannot mix two sources.
    if (model.empty() || config.empty()) {
        const std::string mivo = (fs::path(input.program_folder) / "Mivo.INI").string();
        model = platform::get_private_profile_string("General", "ActiveModel", "", mivo, 128);
        config = platform::get_private_profile_string("General", "ActiveConfig", "", mivo, 128);
        if (!model.empty() && !config.empty()) {
            user.WriteString("Settings", "ActiveModel", model);
            user.WriteString("Settings", "ActiveConfig", config);
        }
    }
    if (model.empty() || config.empty()) return {};
    // Data folder "/d", model "M" and serial "12" give "/d/+M/#12/", the form save_active_machine
    // takes apart again.
    return platform::add_trailing_separator(input.data_folder) + "+" + model + "/#" + config + "/";
}

// The configuration a command-line "MACHINE.MCF" names; empty when none.
std::string folder_from_command_line(const MachineSelectionInput& input, std::unique_ptr<MachineConfigInfo>& info) {
    if (!names_machine_file(input.command_line_file)) return {};
    const auto file = platform::find_path_nocase(platform::from_windows_path(input.command_line_file));
    if (!file || !platform::regular_file_exists(*file)) {
        message_box_res_arg(IDS_CONFIG_FILE_NOT_FOUND, input.command_line_file, MB_OK | MB_ICONERROR);
        return {};
    }
    std::error_code ec;
    // A bare file name has no parent path, so the path is made absolute before its folder is
    // taken.
    const std::string folder = fs::absolute(*file, ec).parent_path().string();
    if (!LoadMachineConfigInfo(folder, info)) return {};
    // Recorded after the load succeeded, so a configuration that cannot be read does not become
    // the active one.
    save_active_machine(info->GetConfigFolder(), input.user_ini);
    return info->GetConfigFolder();
}

}  // namespace

bool names_machine_file(const std::string& file) {
    const std::string name = upper(platform::from_windows_path(file));
    // A hit inside a longer name does not end the search: in "MYMACHINE.MCF/MACHINE.MCF" the hit
    // at 2 follows a 'Y', the one at 14 follows '/' and counts. The text after the hit is not
    // looked at, so "MACHINE.MCF.FACT" matches too.
    for (size_t pos = name.find("MACHINE.MCF"); pos != std::string::npos; pos = name.find("MACHINE.MCF", pos + 1)) {
        if (pos == 0 || name[pos - 1] == '/') return true;
    }
    return false;
}

int LoadMachineConfigInfo(const std::string& folder, std::unique_ptr<MachineConfigInfo>& info) {
    if (folder.empty()) return 0;
    // Loaded into a separate object, so `info` keeps its former description when the load fails.
    auto loaded = std::make_unique<MachineConfigInfo>();
    if (loaded->Load(platform::add_trailing_separator(folder)) != kMachineLoaded) {
        message_box_tr("Error loading config from path.", MB_OK | MB_ICONERROR);
        return 0;
    }
    info = std::move(loaded);
    return 1;
}

int SelectMachineConfiguration(const MachineSelectionInput& input, MachineChooser& chooser,
                               std::unique_ptr<MachineConfigInfo>& info) {
    const std::string last = last_machine_folder(input);
    std::string chosen = folder_from_command_line(input, info);

    // Without a recorded machine there is nothing to miss: the chooser (or
    // the only configuration) follows without a message.
    if (chosen.empty() && !input.force_chooser && !last.empty()) {
        if (LoadMachineConfigInfo(last, info)) return 1;
        message_box_tr("Unable to locate last machine configuration used.", MB_OK | MB_ICONWARNING);
    }
    // A configuration loaded from the command line wins even when the chooser is forced.
    if (!chosen.empty()) return 1;

    CMultiMachineMgr manager(input.data_folder, input.user_ini);
    bool changed = false;
    // Forcing the chooser also turns off the automatic pick, so the list appears even with a
    // single configuration.
    if (manager.Choose(last, changed, !input.force_chooser, false, chooser) != kChooseDone) return 0;
    return LoadMachineConfigInfo(manager.GetSelectedPath(), info);
}

CopyResult copy_current_configuration(const MachineConfigInfo& info, const std::string& serial) {
    const std::string text = trim(serial);
    // The folder ends in '/', so parent_path() merely drops that: ".../+M/#12/" becomes
    // ".../+M/#12", whose file name is "#12".
    const std::string current = fs::path(info.GetConfigFolder()).parent_path().filename().string();
    if (platform::equals_nocase("#" + text, current)) return CopyResult::same_configuration;
    if (const std::string problem = folder_name_problem(text); !problem.empty()) {
        show_message(problem, MB_OK | MB_ICONERROR);
        return CopyResult::refused;
    }
    const std::string target = info.GetModelFolder() + "#" + text + "/";
    // Compared without case, so an existing "#a1" also blocks "#A1"; copying into it would mix two
    // configurations.
    if (platform::find_path_nocase(target)) {
        std::string format = "A machine configuration named \"%s\" exists already.";
        translate_app_string(format);
        show_message(platform::format_message(format, {text}), MB_OK | MB_ICONERROR);
        return CopyResult::refused;
    }
    copy_tree(info.GetConfigFolder() + "*.*", target);
    for (const char* name : {"MACHINE.MCI", "MACHINE.CFG", "MACHINESIM.CFG", "MACHINE.MCF", "MACHINE.MCF.FACT"}) {
        // Files the copy does not have are skipped, so WriteString is not called for them.
        if (const auto copy = platform::find_path_nocase(fs::path(target) / name))
            platform::ProfileFile(copy->string()).WriteString("Settings", "SN", text);
    }
    return CopyResult::copied;
}

}  // namespace shell
