#pragma once
// The machine settings: a two-layer lookup in which the machine's overrides
// file (layer A: "Machine.ini", offline "MachineSim.ini") is asked first and
// the built configuration (layer B: "Machine.cfg", offline "MachineSim.cfg")
// second, both in the current settings section. Writes go to layer A unless
// the caller asks for layer B. The folder scheme of a machine configuration
// and the search for machine and program files live here too.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "platform/profile/profile_file.h"

// The value that marks an entry missing from layer A.
constexpr int SETTING_MISSING = -987612345;
inline constexpr const char* SETTING_MISSING_TEXT = "-987612345";
inline constexpr const char* DEFAULT_SETTING_SECTION = "Settings";

// The folders of the active machine configuration (all with a trailing '/').
struct MachineFolders {
    std::string programFolder;  // the executable's folder
    std::string dataFolder;     // the user's (or common) data folder
    std::string modelName;
    std::string modelFolder;   // dataFolder + "+" + model + "/"
    std::string configFolder;  // modelFolder + "#" + serial + "/"
};

// dataFolder + "+" + model + "/".
std::string make_model_folder(const std::string& dataFolder, const std::string& modelName);
// modelFolder + "#" + serial + "/".
std::string make_config_folder(const std::string& modelFolder, const std::string& serial);

class SettingsService {
public:
    // The current section becomes `name`, or "Settings" for null. Callers
    // that read another section save the current one and restore it.
    void SetSettingSection(const char* name);
    std::string SettingSection() const;

    // Layer A with the missing marker as default; on the marker (missing,
    // empty or not a number) layer B with the caller's default.
    int GetSettingInt(const char* key, int defaultValue) const;
    // Layer A with the missing marker text as default; only that exact text
    // falls through to layer B. An empty layer-A text is returned as is.
    std::string GetSettingString(const char* key, const char* defaultValue) const;
    // GetSettingString with an empty default; empty or not "%li" -> default.
    long GetSettingLong(const char* key, long defaultValue) const;
    long long GetSettingInt64(const char* key, long long defaultValue) const;
    // Empty -> default; else strtod (no number gives 0).
    double GetSettingDouble(const char* key, double defaultValue) const;

    // Write into the current section of layer B (flag set) or layer A.
    // Nothing is written while writes are suppressed. Always 1.
    int WriteSettingInt(const char* key, long value, bool toLayerB = false) const;
    int WriteSettingString(const char* key, const char* text, bool toLayerB = false) const;
    // "%.6lf" with trailing zeros (and a last point) removed.
    int WriteSettingDouble(const char* key, double value, bool toLayerB = false) const;
    // Removes the current section from layer A (or B). Always 1.
    int DeleteSettingSection(bool toLayerB = false) const;

    // Points layer A and B at the online or offline pair of the configuration
    // folder.
    void SelectSettingsLayers(bool offline);
    void SetLayerPaths(const std::string& layerA, const std::string& layerB);
    std::string LayerAPath() const;
    std::string LayerBPath() const;

    // The application's "no setting writes" state bit.
    void SetWritesSuppressed(bool on) { noWrites_ = on; }
    bool WritesSuppressed() const { return noWrites_; }

    void SetFolders(const MachineFolders& folders);
    MachineFolders Folders() const;

    // The first existing file of: configuration folder, model folder, data
    // folder + name (names matched without case).
    std::optional<std::string> FindMachineFile(const std::string& name) const;
    // As FindMachineFile, then the program folder: files the program brings
    // for every machine (a controller card's firmware) stand beside it, and a
    // machine's own copy comes first.
    std::optional<std::string> FindMachineOrProgramFile(const std::string& name) const;
    // The first existing file of: program folder + "+" + model + "/" + name,
    // program folder + name.
    std::optional<std::string> FindProgramFile(const std::string& name) const;

private:
    int WriteText(const char* key, const std::string& text, bool toLayerB) const;

    mutable std::mutex mutex_;
    std::string section_ = DEFAULT_SETTING_SECTION;
    platform::ProfileFile layerA_;
    platform::ProfileFile layerB_;
    MachineFolders folders_;
    std::atomic<bool> noWrites_{false};
};

// The program's one settings service.
SettingsService& app_settings();

// Saves the current settings section and restores it when the scope ends.
class SettingSectionScope {
public:
    explicit SettingSectionScope(const char* section);
    ~SettingSectionScope();
    SettingSectionScope(const SettingSectionScope&) = delete;
    SettingSectionScope& operator=(const SettingSectionScope&) = delete;

private:
    std::string saved_;
};
