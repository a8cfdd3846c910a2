// The choice of the active configuration at start-up. It follows the
// control program's selection, with the utility's differences: a missing
// record of the last configuration is reported too, and a choice is never
// followed by a restart question.

#include <filesystem>

#include "MivoSetup/app/setup_app.h"
#include "MivoSetup/app/setup_strings.h"
#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "control/services/machine/machine_selection.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"

namespace fs = std::filesystem;

namespace setup {
namespace {

constexpr size_t kMivoIniValueLength = 128;  // 127 characters and the end

// The candidate folder of the recorded active configuration; empty when
// none is recorded. A record found only in Mivo.INI is copied to the user's file.
std::string recorded_folder(const platform::ProfileFile& user, const std::string& program_folder,
                            const std::string& data_folder) {
    std::string model = user.GetString("Settings", "ActiveModel", "");
    std::string config = user.GetString("Settings", "ActiveConfig", "");
    if (model.empty() || config.empty()) {
        const std::string mivo = program_folder + "Mivo.INI";
        model = platform::get_private_profile_string("General", "ActiveModel", "", mivo, kMivoIniValueLength);
        config = platform::get_private_profile_string("General", "ActiveConfig", "", mivo, kMivoIniValueLength);
        if (!model.empty() && !config.empty()) {
            user.WriteString("Settings", "ActiveModel", model);
            user.WriteString("Settings", "ActiveConfig", config);
        }
    }
    if (model.empty() || config.empty()) return {};
    return data_folder + "+" + model + "/#" + config + "/";
}

}  // namespace

std::string CTARKSetupApp::CommandLineFolder() {
    // As the control program takes it: a path that names Machine.mcf loads its folder.
    if (!shell::names_machine_file(command_file_)) return {};
    const auto file = platform::find_path_nocase(platform::from_windows_path(command_file_));
    if (!file || !platform::regular_file_exists(*file)) {
        shell::message_box_res_arg(IDS_CONFIGURATION_FILE_NOT_FOUND, command_file_, shell::MB_OK | shell::MB_ICONERROR);
        return {};
    }
    std::error_code ec;
    const std::string folder = fs::absolute(*file, ec).parent_path().string();
    if (!LoadMachineConfigInfo(folder)) return {};
    shell::save_active_machine(info_->GetConfigFolder(), user_ini_.GetPath());
    return info_->GetConfigFolder();
}

bool CTARKSetupApp::SelectMachineConfiguration() {
    const bool forced = env_.bothMouseButtonsDown && env_.bothMouseButtonsDown();
    const std::string candidate = recorded_folder(user_ini_, program_folder_, data_folder_);
    const bool loaded_from_command_line = !CommandLineFolder().empty();
    if (loaded_from_command_line) return true;
    if (!forced) {
        if (LoadMachineConfigInfo(candidate)) return true;
        shell::message_box_tr("Unable to locate last machine configuration used.",
                              shell::MB_OK | shell::MB_ICONWARNING);
    }
    if (!env_.chooser) return false;
    bool changed = false;
    if (manager_->Choose(candidate, changed, !forced, false, *env_.chooser) != shell::kChooseDone) return false;
    return LoadMachineConfigInfo(manager_->GetSelectedPath());
}

bool CTARKSetupApp::LoadMachineConfigInfo(const std::string& folder) {
    if (folder.empty()) return false;
    info_ = std::make_unique<shell::MachineConfigInfo>();
    if (info_->Load(platform::add_trailing_separator(folder)) != shell::kMachineLoaded) {
        shell::show_message("Error loading config from path", shell::MB_OK | shell::MB_ICONERROR);
        return false;
    }
    return true;
}

}  // namespace setup
