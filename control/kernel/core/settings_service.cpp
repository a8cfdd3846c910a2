/*
 * Answers setting lookups from two profile files, and builds and searches the folders of a machine
 * configuration. Reads go on to layer B only when a marker shows that layer A has no entry; a
 * write goes to one chosen layer. Section, layer paths and folders are shared state behind one
 * non-recursive mutex, so methods built on other locking methods must call them without holding
 * it. The folders have to be set before the layers are selected, because the layer paths come from
 * the configuration folder.
 */
#include "control/kernel/core/settings_service.h"

#include "control/kernel/core/support_utils.h"
#include "platform/files/files.h"
#include "platform/profile/text_convert.h"

std::string make_model_folder(const std::string& dataFolder, const std::string& modelName) {
    return platform::add_trailing_separator(dataFolder) + "+" + modelName + "/";
}

std::string make_config_folder(const std::string& modelFolder, const std::string& serial) {
    return platform::add_trailing_separator(modelFolder) + "#" + serial + "/";
}

void SettingsService::SetSettingSection(const char* name) {
    std::lock_guard lock(mutex_);
    section_ = name ? name : DEFAULT_SETTING_SECTION;
}

std::string SettingsService::SettingSection() const {
    std::lock_guard lock(mutex_);
    return section_;
}

int SettingsService::GetSettingInt(const char* key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    // The marker goes in as the default, so getting it back means layer A had no usable number. A
    // stored value equal to the marker falls through to layer B as well.
    const int value = layerA_.GetInt(section_, key, SETTING_MISSING);
    if (value != SETTING_MISSING) return value;
    return layerB_.GetInt(section_, key, defaultValue);
}

std::string SettingsService::GetSettingString(const char* key, const char* defaultValue) const {
    std::lock_guard lock(mutex_);
    std::string value = layerA_.GetString(section_, key, SETTING_MISSING_TEXT);
    if (value != SETTING_MISSING_TEXT) return value;
    return layerB_.GetString(section_, key, defaultValue ? defaultValue : "");
}

long SettingsService::GetSettingLong(const char* key, long defaultValue) const {
    // No lock is taken here because GetSettingString takes it, and locking twice would deadlock.
    // An empty text in layer A hides layer B, so the caller's default is returned even if layer B
    // holds a number.
    const std::string text = GetSettingString(key, "");
    if (text.empty()) return defaultValue;
    return platform::scan_long(text).value_or(defaultValue);
}

long long SettingsService::GetSettingInt64(const char* key, long long defaultValue) const {
    const std::string text = GetSettingString(key, "");
    if (text.empty()) return defaultValue;
    return platform::scan_int64(text).value_or(defaultValue);
}

double SettingsService::GetSettingDouble(const char* key, double defaultValue) const {
    const std::string text = GetSettingString(key, "");
    if (text.empty()) return defaultValue;
    return platform::strtod_c(text);
}

int SettingsService::WriteText(const char* key, const std::string& text, bool toLayerB) const {
    // A suppressed write also returns 1, so the result does not tell whether anything was stored.
    // The flag is atomic and can be read before the lock.
    if (noWrites_) return 1;
    std::lock_guard lock(mutex_);
    const platform::ProfileFile& file = toLayerB ? layerB_ : layerA_;
    if (!file.GetPath().empty()) file.WriteString(section_, key, text);
    return 1;
}

int SettingsService::WriteSettingInt(const char* key, long value, bool toLayerB) const {
    return WriteText(key, platform::format_long(value), toLayerB);
}

int SettingsService::WriteSettingString(const char* key, const char* text, bool toLayerB) const {
    // A std::string cannot be built from a null pointer, so null is written as an empty text.
    return WriteText(key, text ? text : "", toLayerB);
}

int SettingsService::WriteSettingDouble(const char* key, double value, bool toLayerB) const {
    // 2.5 is formatted as "2.500000" and stored as "2.5"; 3 is stored as "3". Digits past the
    // sixth decimal are lost, so 0.0000004 is stored as "0".
    return WriteText(key, trim_trailing_zeros(platform::format_fixed(value, 6)), toLayerB);
}

int SettingsService::DeleteSettingSection(bool toLayerB) const {
    if (noWrites_) return 1;
    std::lock_guard lock(mutex_);
    const platform::ProfileFile& file = toLayerB ? layerB_ : layerA_;
    // A null key with a null text removes the whole section, as in the Windows profile calls.
    if (!file.GetPath().empty()) file.WriteString(section_, nullptr, nullptr);
    return 1;
}

void SettingsService::SelectSettingsLayers(bool offline) {
    std::string folder;
    {
        // The inner block releases the mutex before SetLayerPaths locks it again.
        std::lock_guard lock(mutex_);
        folder = platform::add_trailing_separator(folders_.configFolder);
    }
    SetLayerPaths(folder + (offline ? "MachineSim.ini" : "Machine.ini"),
                  folder + (offline ? "MachineSim.cfg" : "Machine.cfg"));
}

void SettingsService::SetLayerPaths(const std::string& layerA, const std::string& layerB) {
    // Both paths change under one lock, and a lookup holds the same lock across both layers, so no
    // read mixes layer A of one pair with layer B of another.
    std::lock_guard lock(mutex_);
    layerA_.SetPath(layerA);
    layerB_.SetPath(layerB);
}

std::string SettingsService::LayerAPath() const {
    std::lock_guard lock(mutex_);
    return layerA_.GetPath();
}

std::string SettingsService::LayerBPath() const {
    std::lock_guard lock(mutex_);
    return layerB_.GetPath();
}

void SettingsService::SetFolders(const MachineFolders& folders) {
    std::lock_guard lock(mutex_);
    folders_ = folders;
}

MachineFolders SettingsService::Folders() const {
    std::lock_guard lock(mutex_);
    return folders_;
}

namespace {

// Folder and file name pairs; a folder that is not known is skipped, so an
// unset folder never turns into the file system's root.
std::optional<std::string> first_existing(std::initializer_list<std::pair<std::string, std::string>> candidates) {
    for (const auto& [folder, file] : candidates) {
        if (folder.empty()) continue;
        const std::string candidate = platform::add_trailing_separator(folder) + file;
        // The path returned is the one found on disk, whose case may differ from the name asked
        // for. A directory of that name is passed over and the next candidate is tried.
        if (auto found = platform::find_path_nocase(candidate); found && platform::regular_file_exists(*found))
            return found->string();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SettingsService::FindMachineFile(const std::string& name) const {
    // Working on a copy keeps the three candidates from one set of folders and leaves the mutex
    // free during the disk search.
    const MachineFolders folders = Folders();
    const std::string file = platform::from_windows_path(name);
    return first_existing({{folders.configFolder, file}, {folders.modelFolder, file}, {folders.dataFolder, file}});
}

std::optional<std::string> SettingsService::FindMachineOrProgramFile(const std::string& name) const {
    if (auto found = FindMachineFile(name)) return found;
    return first_existing({{Folders().programFolder, platform::from_windows_path(name)}});
}

std::optional<std::string> SettingsService::FindProgramFile(const std::string& name) const {
    const MachineFolders folders = Folders();
    const std::string file = platform::from_windows_path(name);
    // With no program folder, "+" and the model name would still make a text that is not empty and
    // would pass the check in first_existing. It is therefore left empty, and that candidate is
    // skipped.
    const std::string modelSub =
        folders.programFolder.empty()
            ? std::string()
            : platform::add_trailing_separator(folders.programFolder) + "+" + folders.modelName;
    return first_existing({{modelSub, file}, {folders.programFolder, file}});
}

SettingsService& app_settings() {
    static SettingsService service;
    return service;
}

// saved_ is filled before the body changes the section. The section belongs to the one shared
// service, so the change is seen by every user of it, on other threads too, until the scope ends.
// Nested scopes unwind in reverse order, each restoring what it found.
SettingSectionScope::SettingSectionScope(const char* section) : saved_(app_settings().SettingSection()) {
    app_settings().SetSettingSection(section);
}

SettingSectionScope::~SettingSectionScope() { app_settings().SetSettingSection(saved_.c_str()); }
