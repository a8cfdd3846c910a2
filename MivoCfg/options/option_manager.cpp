/*
 * Builds and queries the list of options known to a base configuration. LoadAllOptions drives the
 * full sequence: read the base file, work out the folders, list the installed options, add those
 * merely found on disk, read the option files, then pick the platform. Each step relies on the
 * earlier ones through shared members: file lookup needs the folders, scanning skips titles
 * already in options_, and the platform search needs the groups that the option files supply.
 */
#include "MivoCfg/options/option_manager.h"

#include <algorithm>

#include "MivoCfg/ini/ini_numbers.h"
#include "MivoCfg/server/server_module.h"
#include "platform/dynlib/library_name.h"
#include "platform/files/files.h"
#include "platform/process/self.h"

namespace mivocfg {
namespace {

constexpr std::string_view kOptionExtension = ".mop";

// `folder` + "Options/" when that folder exists (its name matched without
// case), else empty.
std::string options_folder_in(const std::string& folder) {
    // The name is joined directly, so `folder` must be empty or end in a separator.
    const auto found = platform::find_path_nocase(folder + "Options");
    if (!found || !platform::directory_exists(*found)) return {};
    return platform::add_trailing_separator(found->string());
}

std::string folder_of(const std::string& path) {
    // Looking for '/' is enough because base_file_ has already been through from_windows_path.
    // "cfg/a.mcf" gives "cfg/", and "a.mcf" gives an empty string.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Option files of one folder, in name order (the order a Windows folder
// listing gives, and the same on every run).
std::vector<std::string> option_files_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an empty list instead of
    // an exception.
    for (const auto& item : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
        const std::string name = item.path().filename().string();
        // A file called just ".mop" is skipped, as its title would be empty; the length test also
        // keeps the substr offset below from wrapping.
        if (item.is_directory(error) || name.size() <= kOptionExtension.size()) continue;
        if (platform::equals_nocase(std::string_view(name).substr(name.size() - kOptionExtension.size()),
                                    kOptionExtension)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::shared_ptr<CTKOptionObj> COptionMgr::make_option(std::string name, std::int32_t enabled) const {
    auto option = server_module().make<CTKOptionObj>();
    // Init also copies the name into the friendly and internal names, so the option can be looked
    // up before its file is read.
    option->option().Init(std::move(name), enabled);
    return option;
}

void COptionMgr::set_folders(std::string_view exe_dir) {
    program_folder_ = platform::add_trailing_separator(platform::from_windows_path(exe_dir));
    // Depends on base_file_, which LoadOptions must set before calling here.
    configuration_folder_ = folder_of(base_file_);
    // Two folders whose names differ in case are two folders on Linux.
    separate_folders_ = !platform::same_file_path(configuration_folder_, program_folder_);
    // Left empty when both folders are the same, because program_options_folder_ then covers the
    // same "Options" folder.
    configuration_options_folder_ = separate_folders_ ? options_folder_in(configuration_folder_) : std::string();
    // Lets LoadDetails run again for the options about to be listed.
    details_loaded_ = false;
    program_options_folder_ = options_folder_in(program_folder_);
}

int COptionMgr::LoadOptions(std::string_view exe_dir, std::string_view base_file) {
    base_file_ = platform::from_windows_path(base_file);
    if (!base_model_->Load(base_file_)) return 0;
    if (const auto options = base_model_->FindSection("Options")) {
        if (const INIValue* entry = options->FindValue("Version")) {
            // A version that reads as 0 leaves version_ unchanged, initially 256.
            if (const std::uint32_t version = read_dword(entry->value()); version != 0) {
                version_ = static_cast<std::int32_t>(version);
            }
        }
    }
    // Must come before LoadInstalledOptions, whose file lookups use these folders.
    set_folders(exe_dir);
    LoadInstalledOptions();
    return 1;
}

int COptionMgr::LoadInstalledOptions() {
    const auto section = base_model_->FindSection("Options");
    if (!section) return 0;
    int added = 0;
    for (const INIValue& entry : section->entries()) {
        // Version is the configuration's own key, never an option's name.
        if (entry.is_comment() || entry.is_deleted() || platform::equals_nocase(entry.key(), "Version")) continue;
        // Any non-zero number enables: "2" is stored as 1 here, and WriteOptionFlags later leaves
        // the "2" in the file since both mean enabled.
        auto option = make_option(entry.key(), read_decimal(entry.value()) != 0 ? 1 : 0);
        std::string path;
        // An entry without an option file is not listed, and its line stays in the configuration
        // because WriteOptionFlags visits listed options alone.
        if (!LocateOptionFile(entry.key() + std::string(kOptionExtension), path)) continue;
        option->option().option_file_name = path;
        option->option().installed = 1;
        options_.push_back(std::move(option));
        ++added;
    }
    return added;
}

bool COptionMgr::LocateOptionFile(std::string_view root_name, std::string& path) const {
    std::vector<std::string> candidates;
    if (separate_folders_) {
        candidates.push_back(configuration_folder_);
        if (!configuration_options_folder_.empty()) candidates.push_back(configuration_options_folder_);
    }
    if (!program_options_folder_.empty()) candidates.push_back(program_options_folder_);
    candidates.push_back(program_folder_);
    // Added unconditionally and last, so candidates is never empty when back() is used below.
    candidates.push_back(platform::add_trailing_separator(platform::executable_folder().string()));

    // Option files name plug-in libraries the Windows way ("X.DLL"); the
    // library on this system is "libX.so", so that is the file looked for.
    const std::string file_name = platform::library_file_name(root_name);
    for (const std::string& folder : candidates) {
        // The first hit wins: a file in both the configuration folder and the program folder is
        // taken from the configuration folder when the two are separate.
        const auto found = platform::find_path_nocase(folder + file_name);
        if (found && platform::regular_file_exists(*found)) {
            path = found->string();
            return true;
        }
    }
    path = candidates.back() + file_name;
    return false;
}

int COptionMgr::ScanFolder(const std::string& folder) {
    int added = 0;
    for (const std::string& file : option_files_in(folder)) {
        std::string title = file.substr(0, file.size() - kOptionExtension.size());
        // Case is ignored, so "probe.mop" is passed over when "Probe" is already listed, whether
        // installed or found in an earlier folder.
        if (FindOption(title)) continue;
        std::string path;
        // The file used is the first in search order, not necessarily this one.
        if (!LocateOptionFile(title + std::string(kOptionExtension), path)) continue;
        // The title is moved away here, so the lookup above has to come first. The option starts
        // disabled, and installed keeps its default of 0.
        auto option = make_option(std::move(title), 0);
        option->option().option_file_name = path;
        options_.push_back(std::move(option));
        ++added;
    }
    return added;
}

int COptionMgr::LoadUninstalledOptions() {
    int added = 0;
    // The scan order becomes list order, which by_load_order keeps between options of equal load
    // order.
    if (separate_folders_) {
        added += ScanFolder(configuration_folder_);
        if (!configuration_options_folder_.empty()) added += ScanFolder(configuration_options_folder_);
    }
    if (!program_options_folder_.empty()) added += ScanFolder(program_options_folder_);
    added += ScanFolder(program_folder_);
    return added;
}

int COptionMgr::LoadAllOptions(std::string_view exe_dir, std::string_view base_file) {
    if (!LoadOptions(exe_dir, base_file)) return 0;
    LoadUninstalledOptions();
    // Reads the files of disabled options too. It must precede the loop below, since groups are
    // empty until then and InGroup would find nothing.
    LoadDetails(true);
    for (const auto& option : options_) {
        if (option->option().installed && option->option().InGroup("Platform")) {
            // Takes the option's name, not its platform field; the first installed match in list
            // order decides.
            platform_ = option->option().name;
            break;
        }
    }
    return 1;
}

void COptionMgr::LoadDetails(bool all) {
    // One flag covers both modes: after a call for the enabled options, a later call with `all`
    // reads nothing more until set_folders resets it.
    if (details_loaded_) return;
    details_loaded_ = true;
    for (const auto& option : options_) {
        // A file that cannot be opened is tolerated; the option keeps the names Init gave it.
        if (all || option->option().enabled) option->option().Load();
    }
}

void COptionMgr::set_platform(const std::string& name) {
    // Choosing the current platform again returns early, which preserves the installed flags that
    // the loop below would clear.
    if (platform::equals_nocase(name, platform_)) return;
    platform_ = name;
    for (const auto& item : options_) {
        CTKOption& option = item->option();
        // Everything is uninstalled first, then the new platform's own options are installed and
        // enabled. Other options keep their enabled flag. The match needs platform and groups, so
        // the details must have been loaded.
        option.installed = 0;
        if (platform::equals_nocase(option.platform, name) && option.InGroup("PLATFORM")) {
            option.installed = 1;
            option.enabled = 1;
        }
    }
}

std::shared_ptr<CTKOptionObj> COptionMgr::FindOption(std::string_view name) const {
    for (const auto& option : options_) {
        if (platform::equals_nocase(option->option().name, name)) return option;
    }
    return nullptr;
}

bool COptionMgr::IsOptionEnabled(std::string_view internal_name) const {
    // Matches the internal name, where FindOption matches the file title; the two can differ once
    // an option file sets InternalName or FriendlyName.
    return std::any_of(options_.begin(), options_.end(), [&](const auto& item) {
        const CTKOption& option = item->option();
        return option.installed && option.enabled && platform::equals_nocase(option.internal_name, internal_name);
    });
}

}  // namespace mivocfg
