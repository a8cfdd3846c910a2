#include "Kitloader/installer/installer.h"

#include <fnmatch.h>

#include <filesystem>

#include "Kitwright/common/file_copy.h"
#include "Kitwright/package/descriptor_names.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"
#include "platform/text/string_table.h"

namespace kitloader {
namespace fs = std::filesystem;
using namespace platform::com;

namespace {

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Package names keep Windows backslashes for their subfolders.
std::string with_slashes(std::string name) {
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    return name;
}

std::vector<std::string> split_arguments(const std::string& arguments) {
    CStringTable table;
    table.SetText((arguments + ",").c_str(), ',');
    std::vector<std::string> items;
    for (int32_t i = 0; i < table.GetCount(); ++i) items.emplace_back(table.GetAt(i));
    return items;
}

}  // namespace

bool copy_package_file(const std::string& source, const std::string& destination) {
    // The destination is resolved before any folder is made: a model or
    // machine folder the computer has already, in whatever case, takes the
    // file, where a folder made with the package's spelling would split the
    // machine in two.
    const std::string to = platform::resolve_path_nocase(destination).string();
    if (!platform::create_directory_path(fs::path(to).parent_path())) return false;
    const std::string from = platform::resolve_path_nocase(source).string();
    if (!kitwright::copy_file_keeping_time(from, to, false)) return false;
    return !platform::is_read_only(to) || platform::clear_read_only(to);
}

CInstaller::CInstaller(std::string descriptor_path, std::string base_folder)
    : descriptor_path_(std::move(descriptor_path)),
      base_folder_(std::move(base_folder)),
      package_folder_(folder_of(descriptor_path_)) {}

CInstaller::~CInstaller() = default;

HRESULT CInstaller::Load() {
    if (!platform::file_exists(descriptor_path_)) return E_INVALIDARG;
    const std::vector<std::string> sections = kitwright::list_option_sections(descriptor_path_);
    if (sections.empty()) return S_FALSE;

    const platform::ProfileFile file(descriptor_path_);
    model_ = file.GetString("Settings", "Model", "");
    serial_number_ = file.GetString("Settings", "SN", "");
    // Both become folder names below the data folder: a package must not be
    // able to reach outside it.
    if (!kitwright::is_valid_config_name(model_) || !kitwright::is_valid_config_name(serial_number_)) {
        return E_INVALIDARG;
    }
    model_folder_ = base_folder_ + "+" + model_ + "/";
    machine_folder_ = model_folder_ + "#" + serial_number_ + "/";
    options_folder_ = machine_folder_ + "Options/";

    for (const std::string& section : sections) {
        if (!kitwright::option_included(descriptor_path_, section)) continue;
        try {
            options_.push_back(kitwright::read_descriptor_option(descriptor_path_, section));
        } catch (...) {
            return E_UNEXPECTED;
        }
    }
    return S_OK;
}

HRESULT CInstaller::Install(IInstallProgressHandler& handler) {
    handler.OnStatus("Importing " + model_ + " Config '" + serial_number_ + "'...");
    HRESULT result = S_OK;
    for (const CInstallOption& option : options_) {
        if (!option.silent) handler.OnOption(option.name);
        for (const kitwright::InstallAction& action : option.actions) {
            const HRESULT outcome = RunAction(action);
            if (failed(outcome)) {
                result = outcome;
                break;
            }
        }
    }
    handler.OnComplete(result);
    return result;
}

HRESULT CInstaller::RunAction(const kitwright::InstallAction& action) {
    using Handler = HRESULT (CInstaller::*)(const Items&);
    static constexpr Handler kHandlers[kitwright::kInstallVerbCount] = {
        nullptr,
        &CInstaller::IniApp,
        &CInstaller::Copy,
        &CInstaller::NotImplemented,
        &CInstaller::NotImplemented,
        &CInstaller::NoOperation,
        &CInstaller::CopySn,
        &CInstaller::CopyOption,
        &CInstaller::CopyTemplate,
        &CInstaller::MakeDefault,
    };
    if (action.verb < 0 || action.verb >= kitwright::kInstallVerbCount || !kHandlers[action.verb]) {
        return E_INVALIDARG;
    }
    return (this->*kHandlers[action.verb])(split_arguments(action.arguments));
}

std::string CInstaller::AppIni() const { return platform::resolve_path_nocase(base_folder_ + "App.ini").string(); }

HRESULT CInstaller::IniApp(const Items& items) {
    if (items.size() != 3) return E_INVALIDARG;
    return platform::ProfileFile(AppIni()).WriteString(items[0], items[1], items[2]) ? S_OK : E_FAIL;
}

HRESULT CInstaller::CopyInto(const std::string& folder, const Items& items) const {
    if (items.empty() || !kitwright::is_safe_relative_name(items[0])) return E_INVALIDARG;
    const std::string name = with_slashes(items[0]);
    return copy_package_file(package_folder_ + name, folder + name) ? S_OK : E_FAIL;
}

HRESULT CInstaller::Copy(const Items& items) { return CopyInto(base_folder_, items); }
HRESULT CInstaller::CopySn(const Items& items) { return CopyInto(machine_folder_, items); }
HRESULT CInstaller::CopyOption(const Items& items) { return CopyInto(options_folder_, items); }
HRESULT CInstaller::NotImplemented(const Items&) { return E_NOTIMPL; }
HRESULT CInstaller::NoOperation(const Items&) { return S_OK; }

HRESULT CInstaller::CopyTemplate(const Items& items) {
    const std::string pattern = items.empty() ? std::string() : items[0];
    // A bare name or pattern: the templates come from the Template folders only.
    if (pattern.empty() || pattern.find_first_of("/\\") != std::string::npos || pattern == "..") {
        return E_INVALIDARG;
    }
    // An existing machine folder in another case is the one the templates go
    // to (copy_package_file resolves the same way); a new one beside it would
    // also hide the model's templates from the lookup below.
    platform::create_directory_path(platform::resolve_path_nocase(machine_folder_));
    CopyTemplateFiles(base_folder_, pattern);
    CopyTemplateFiles(model_folder_, pattern);  // second, so a model's template wins
    return S_OK;
}

void CInstaller::CopyTemplateFiles(const std::string& folder, const std::string& pattern) const {
    const auto templates = platform::find_path_nocase(folder + "Template");
    if (!templates || !platform::directory_exists(*templates)) return;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(*templates, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(ec)) continue;
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
        copy_package_file(entry.path().string(), machine_folder_ + name);  // a failed file is skipped
    }
}

HRESULT CInstaller::MakeDefault(const Items&) {
    // One write for both keys: a control program never starts on a model
    // paired with another model's configuration.
    const bool written = platform::write_private_profile_batch(
        {{"Settings", "ActiveModel", model_}, {"Settings", "ActiveConfig", serial_number_}}, AppIni());
    return written ? S_OK : E_FAIL;
}

}  // namespace kitloader
