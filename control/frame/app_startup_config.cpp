// Start-up, second part: the configuration's profile, the emulation's
// folders, online or offline, the settings layers, resource libraries,
// tolerances and the kinds of document.

#include <algorithm>
#include <filesystem>

#include "control/kernel/core/geometry.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"
#include "control/frame/wvdr32_app.h"
#include "control/services/common/folder_name.h"
#include "control/editor/nc_documents.h"
#include "control/services/kernel_bridge/shell_kernel_services.h"
#include "control/services/language/translate.h"
#include "control/services/security/admin_password.h"
#include "platform/files/files.h"
#include "platform/log/logger.h"
#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"

namespace fs = std::filesystem;

namespace {

constexpr double kDefaultTolerance = 0.00005;
constexpr double kSmallestTolerance = 0.000001;
constexpr double kLargestTolerance = 0.005;
constexpr double kDerivedToleranceFactor = 10;
constexpr size_t kFanucPathLength = 255;
constexpr const char* kDefaultFanucPath = "PROGPATH";

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The model's defaults for every key the profile lacks. A profile without
// the layout keys is usually new (then the defaults are copied whole), but
// one left by a crash before the first orderly exit still holds the user's
// recent files and colours: those are kept, the defaults fill in the rest.
std::vector<platform::ProfileEdit> missing_defaults(const fs::path& defaults, const std::string& profile) {
    std::vector<platform::ProfileEdit> edits;
    for (const auto& section : platform::get_profile_section_names(defaults))
        for (const auto& key : platform::get_profile_key_names(section, defaults)) {
            if (platform::get_private_profile_raw(section, key, profile)) continue;
            if (auto value = platform::get_private_profile_raw(section, key, defaults))
                edits.push_back({section, key, std::move(*value)});
        }
    return edits;
}

// Lays the model's default layout under a profile that has none yet.
void apply_machine_defaults(const std::string& profile, const std::string& modelFolder) {
    const platform::ProfileFile app(profile);
    if (app.GetInt("Defaults", "WindowStateVersion", 0) != 0 && app.GetInt("TBMain-Summary", "Bars", 0) != 0) return;
    const auto defaults = platform::find_path_nocase(fs::path(modelFolder) / "MachineDefaults.ini");
    if (!defaults) return;
    std::error_code ignored;
    if (!fs::exists(profile, ignored)) {
        std::string bytes;
        if (!platform::read_file(*defaults, bytes)) return;
        if (platform::atomic_write_file(profile, bytes, {.respect_read_only = false}))
            return;  // an error code: not copied
    } else if (!platform::write_private_profile_batch(missing_defaults(*defaults, profile), profile)) {
        platform::log_message(platform::LOG_WARNING, "The machine's defaults could not be added to " + profile + ".");
        return;
    }
    platform::clear_read_only(profile);
    platform::profile_cache_clear();
}

}  // namespace

bool CWVDR32App::SetUpConfiguration() {
    const std::string configFolder = m_pMachineInfo->GetConfigFolder();
    const std::string modelFolder = m_pMachineInfo->GetModelFolder();
    m_configIni = configFolder + "App.ini";
    // A new installation lays the data folder out again: its machines' profiles
    // are rebuilt below from the model's defaults. A machine opened by its
    // file from a folder of its own keeps what its operator set there.
    if (m_bFreshlyDeployed && platform::path_within_folder(configFolder, m_strDataFolder)) {
        std::error_code ignored;
        fs::remove(m_configIni, ignored);
        platform::profile_cache_clear();
    }
    m_modelIni = modelFolder + "Model.ini";
    // It holds the administrator's password hash: the owner's alone.
    shell::keep_model_ini_private(m_modelIni);
    shell::install_model_settings(kernel_services(), m_modelIni);
    apply_machine_defaults(m_configIni, modelFolder);
    if (!CreateFanucFolders()) return false;

    const platform::ProfileFile profile(m_configIni);
    m_bOffline = profile.GetInt("Settings", "RunOffline", m_nProgram ? 1 : 0) != 0 || shell::saved_switch("OFFLINE");
    app_settings().SetFolders(
        {m_strProgramFolder, m_strDataFolder, m_pMachineInfo->GetModelName(), modelFolder, configFolder});
    app_settings().SelectSettingsLayers(m_bOffline);
    LoadResourceDlls();
    ReadGeometrySettings();
    m_docTemplates.Add({DocumentTemplates::kProgram, "Program", open_nc_program});
    m_docTemplates.RegisterStandard();
    return true;
}

bool CWVDR32App::CreateFanucFolders() {
    m_strModelDocsFolder = m_strDocumentsFolder + m_pMachineInfo->GetModelName() + "/";
    m_strFanucFolder = m_strDataFolder + "+" + m_pMachineInfo->GetModelName() + "/FANUC21/";
    m_strFanucIni = m_strFanucFolder + "FANUC21.INI";
    std::string path = platform::ProfileFile(m_strFanucIni).GetString("PROGRAM", "PATH", kDefaultFanucPath);
    path = upper(path.substr(0, std::min(path.size(), kFanucPathLength)));
    // The name becomes a folder: one that would reach elsewhere is not taken.
    if (!shell::folder_name_problem(path).empty()) {
        platform::log_message(platform::LOG_WARNING,
                              "Unusable [PROGRAM] PATH in " + m_strFanucIni + "; using PROGPATH.");
        path = kDefaultFanucPath;
    }
    m_strFanucProgPath = path;
    m_strFanucProgFolder = m_strFanucFolder + "PROGRAMS/" + path + "/";
    if (!platform::directory_exists(m_strFanucProgFolder) && !platform::create_directory_path(m_strFanucProgFolder)) {
        shell::message_box_tr("Cannot create Fanuc emulator folder!", shell::MB_OK | shell::MB_ICONERROR);
        return false;
    }
    return true;
}

void CWVDR32App::ReadGeometrySettings() {
    const platform::ProfileFile profile(m_configIni);
    const double tolerance = std::clamp(profile.GetDouble("Settings", "Tolerance", kDefaultTolerance),
                                        kSmallestTolerance, kLargestTolerance);
    geo_set_tolerance(tolerance);
    geo_scale_tolerance(kDerivedToleranceFactor);
    m_nDebug = profile.GetInt("Settings", "Debug", 0);
}

int CWVDR32App::load_resource_dll(const std::string& fileName) {
    const auto found = platform::find_path_nocase(fs::path(m_strProgramFolder) / fileName);
    if (!found || !platform::regular_file_exists(*found)) return 0;
    platform::DynamicLibrary library = platform::DynamicLibrary::load(found->string());
    if (!library) return 0;
    m_resourceLibrary = std::move(library);
    return 1;
}

int CWVDR32App::LoadResourceDlls() {
    std::vector<std::string> names;
    auto add = [&names](const std::string& raw, bool inFront) {
        const std::string name = upper(trimmed(raw));
        if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) return;
        names.insert(inFront ? names.begin() : names.end(), name);
    };
    const std::string listed = m_pMachineInfo->GetValue("ResourceDLLs");
    for (size_t from = 0; from <= listed.size();) {
        const size_t comma = std::min(listed.find(',', from), listed.size());
        add(listed.substr(from, comma - from), false);
        from = comma + 1;
    }
    for (const std::string& key : platform::get_profile_key_names("ResourceDLLs", app_settings().LayerBPath()))
        add(key, true);

    int loaded = 0;
    for (const std::string& name : names) {
        if (!app_settings().GetSettingInt(name.c_str(), 1)) continue;
        const auto file = app_settings().FindProgramFile(name);
        if (!file) continue;
        platform::DynamicLibrary library = platform::DynamicLibrary::load(*file);
        if (!library) continue;
        // The first one becomes the resource library unless one is active already.
        if (m_resourceLibrary)
            m_plainLibraries.push_back(std::move(library));
        else
            m_resourceLibrary = std::move(library);
        ++loaded;
    }
    return loaded;
}
