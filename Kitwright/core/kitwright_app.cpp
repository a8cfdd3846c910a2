/*
 * Holds the wizard's shared state: the settings file, the archive root, the platforms found and
 * the current option manager. The constructor settles the program folder and the settings path,
 * Start then checks rights, loads the root, creates a manager and searches for platforms, and
 * Finish saves the root and releases the manager. Choosing a platform replaces the manager, so
 * option objects taken from an earlier one no longer belong to the current state. The remaining
 * queries read the settings or walk the current manager's options.
 */
#include "Kitwright/core/kitwright_app.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "Kitwright/common/admin_rights.h"
#include "Kitwright/common/file_utils.h"
#include "control/services/common/message_box.h"
#include "platform/com/class_registry.h"
#include "platform/files/files.h"
#include "platform/log/safe_format.h"

namespace kitwright {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInvalidRoot = "Archive Root Directory is Invalid.  Using application directory as Root.";
constexpr const char* kOptionListFailed = "Error initializing Option List.  You may need to reinstall the software.";
constexpr const char* kManagerFailed = "Error creating Option Manager object.\nYou may need to reinstall the software.";
constexpr const char* kBaseLoadFailed = "Error loading Base Machine Configuration file:\n --> %s";

void tell_start(const std::string& text) { shell::show_message(text, shell::MB_OK | shell::MB_ICONERROR); }

// Asks the system for the real user's access and does not create a trial file.
bool folder_writable(const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; }

}  // namespace

std::string settings_file_path(const std::string& program_folder, const std::string& user_data_folder) {
    // The settings stay beside the program where that folder is writable, or when there is no user
    // folder to fall back on. The program folder must already end in a separator.
    if (folder_writable(program_folder) || user_data_folder.empty()) return program_folder + "Kitwright.INI";
    return platform::add_trailing_separator(user_data_folder) + "Kitwright.INI";
}

CKitwrightApp::CKitwrightApp(KitwrightEnvironment environment) : env_(std::move(environment)) {
    // Has to come before the settings path is formed, since the file name is appended directly.
    env_.programFolder = platform::add_trailing_separator(env_.programFolder);
    // A creator supplied by the caller is kept, which lets another manager be put in place of the
    // registered class.
    if (!env_.createManager) {
        env_.createManager = [](OptionMgrPtr* manager) {
            return platform::com::create_instance(kOptionManagerClass, manager);
        };
    }
    settings_.SetPath(settings_file_path(env_.programFolder, env_.userDataFolder).c_str());
}

bool CKitwrightApp::Start() {
    if (!check_admin_rights(kCaption, kElevationWarning, true, {env_.programFolder})) return false;
    // The settings path may lie in this folder, which has to exist before anything can be written
    // there.
    if (!env_.userDataFolder.empty()) create_folder_path(env_.userDataFolder);
    ArchiveRootSetting(false);
    if (const platform::com::HRESULT made = CreateManager(); platform::com::failed(made)) {
        // E_FAIL is told apart as a failed option list; every other code is reported as a failure
        // to create the manager.
        tell_start(made == platform::com::E_FAIL ? kOptionListFailed : kManagerFailed);
        return false;
    }
    FindPlatforms();
    return true;
}

void CKitwrightApp::Finish(bool wizard_ran) {
    // When the wizard did not run, the stored root is left as it was.
    if (wizard_ran) ArchiveRootSetting(true);
    manager_.reset();
}

void CKitwrightApp::ArchiveRootSetting(bool save) {
    if (save) {
        settings_.WriteString("Settings", "ArchiveRoot", archive_root.c_str());
        return;
    }
    const std::string root = settings_.GetString("Settings", "ArchiveRoot", "");
    // Set first, so that both early returns below leave a usable root. An invalid stored folder is
    // reported but stays in the settings until a save.
    archive_root = env_.programFolder;
    if (root.empty()) return;
    if (!platform::directory_exists(platform::from_windows_path(root))) {
        tell_start(kInvalidRoot);
        return;
    }
    archive_root = platform::add_trailing_separator(platform::from_windows_path(root));
}

void CKitwrightApp::FindPlatforms() {
    platforms_.clear();
    std::error_code error;
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(env_.programFolder, error)) {
        const std::string name = entry.path().filename().string();
        // Only folders whose name starts with '+' are platform folders, and they also need an
        // Options folder in any letter case.
        if (name.empty() || name.front() != '+' || !entry.is_directory(error)) continue;
        const std::string folder = platform::add_trailing_separator(entry.path().string());
        const auto options = platform::find_path_nocase(folder + "Options");
        if (!options) continue;
        std::vector<fs::path> files;
        for (const auto& file : fs::directory_iterator(*options, error)) {
            const std::string ext = file.path().extension().string();
            if (file.is_regular_file(error) && platform::equals_nocase(ext, ".mop")) files.push_back(file.path());
        }
        // Directory order is unspecified; sorting gives the platforms of one folder a stable
        // order.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const platform::ProfileFile info(file.string().c_str());
            // A folder can hold option files of many groups. Each one in the PLATFORM group adds
            // an entry, so one folder may yield several platforms.
            if (!platform::equals_nocase(info.GetString("Info", "Group", ""), "PLATFORM")) continue;
            platforms_.push_back({folder, info.GetString("Info", "PLATFORM", ""),
                                  info.GetString("Info", "FriendlyName", ""), info.GetString("Info", "Model", "")});
        }
    }
}

platform::com::HRESULT CKitwrightApp::CreateManager() {
    // The old manager is released first, so after a failure there is none rather than an outdated
    // one.
    manager_.reset();
    OptionMgrPtr made;
    const platform::com::HRESULT result = env_.createManager(&made);
    if (platform::com::failed(result)) return result;
    // A creator that reports success without delivering an object is treated as a failure, so S_OK
    // implies a manager.
    if (!made) return platform::com::E_POINTER;
    manager_ = std::move(made);
    return platform::com::S_OK;
}

platform::com::HRESULT CKitwrightApp::SelectPlatform(const std::string& folder) {
    // Each selection gets a new manager, so options loaded for the previous platform do not mix
    // with the new ones.
    if (const platform::com::HRESULT made = CreateManager(); platform::com::failed(made)) return made;
    platform_folder = platform::add_trailing_separator(folder);
    const std::string work = platform_folder + "_Machine.mcf";
    clear_read_only(work);
    // A true result means an error here. The file is reduced to a bare [Options] section, so
    // entries from an earlier session are not loaded again.
    if (platform::atomic_write_file(work, "[Options]\n")) {
        tell_start("Unable to create the file '" + work + "'.");
        return platform::com::E_FAIL;
    }
    std::int32_t loaded = 0;
    // The call can succeed and still load nothing, so the loaded flag is tested as well.
    if (platform::com::failed(manager_->LoadAllOptions(env_.programFolder, work, &loaded)) || !loaded) {
        tell_start(platform::format_message(kBaseLoadFailed, {work}));
        return platform::com::E_FAIL;
    }
    return platform::com::S_OK;
}

// Empty without a manager, which lets the file names below be asked for at any time.
std::string CKitwrightApp::PlatformSection() const { return manager_ ? manager_platform(*manager_) : std::string(); }

std::string CKitwrightApp::GetDefaultMciName() const {
    return settings_.GetString(PlatformSection().c_str(), "DefaultMCIName", "Default.MCI");
}
std::string CKitwrightApp::GetMciName() const {
    return settings_.GetString(PlatformSection().c_str(), "MCIName", "Machine.MCI");
}
std::string CKitwrightApp::GetMcfName() const {
    return settings_.GetString(PlatformSection().c_str(), "MCFName", "Machine.mcf");
}

bool CKitwrightApp::HasInstalledOptionInGroup(const std::string& group) {
    mivocfg::IMivoOptionMgr& manager = Manager();
    for (int i = 0, n = option_count(manager); i < n; ++i) {
        const OptionPtr option = option_at(manager, i);
        if (installed(*option) && in_group(*option, group)) return true;
    }
    return false;
}

// Wider than HasInstalledOptionInGroup: an option that is not installed also counts if its name is
// in made_available, compared without regard to case.
bool CKitwrightApp::HasOptionInGroup(const std::string& group) {
    mivocfg::IMivoOptionMgr& manager = Manager();
    for (int i = 0, n = option_count(manager); i < n; ++i) {
        const OptionPtr option = option_at(manager, i);
        if (!in_group(*option, group)) continue;
        if (installed(*option)) return true;
        const std::string name = name_of(*option);
        if (std::any_of(made_available.begin(), made_available.end(),
                        [&](const std::string& offered) { return platform::equals_nocase(offered, name); }))
            return true;
    }
    return false;
}

bool CKitwrightApp::IsInstallImage(const std::string& folder) {
    if (folder.empty() || !platform::directory_exists(folder)) return false;
    const auto setup = platform::find_path_nocase(fs::path(folder) / "Setup.exe");
    // The name is matched in any letter case, and a folder called Setup.exe does not count.
    return setup && platform::regular_file_exists(*setup);
}

std::string CKitwrightApp::FloppyMountPoint(char letter) const {
    // The settings key is the capital letter, so 'a' and 'A' read the same entry. The cast matters
    // because toupper is undefined for negative char values.
    const char key[2] = {static_cast<char>(std::toupper(static_cast<unsigned char>(letter))), 0};
    const std::string folder = settings_.GetString("Drives", key, "");
    // An unset drive stays empty and gains no separator, because prepare_medium recognises a
    // missing setting by the empty root.
    return folder.empty() ? std::string() : platform::add_trailing_separator(platform::from_windows_path(folder));
}

std::vector<std::string> CKitwrightApp::ProtectedFolders() const {
    // Built on each call, so it follows a changed archive root. Entries may be empty;
    // may_erase_root skips those.
    return {env_.programFolder, env_.userDataFolder, archive_root, get_program_folder()};
}

}  // namespace kitwright
