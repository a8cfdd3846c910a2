#pragma once
// What the Preferences sheet edits: a copy of every value its pages show,
// read from the program when the sheet opens and handed back, in a fixed
// order, only when the operator presses OK. No Qt here: the sheet's pages
// only move these values to and from their controls.

#include <array>
#include <cstdint>
#include <string>

#include "control/frame/app_preferences.h"
#include "control/editor/nc_code_colors.h"
#include "control/services/security/command_access_table.h"

struct ControlContext;

struct PrefsValues {
    // Control page (absent while a program runs).
    bool controlPage = true;
    int rapidOverride = 0;  // 1314: run flag 0x200000
    int safeRapid = 0;      // 1315: run flag 0x40000
    int softOverrides = 1;  // 1324: state flag 0x100 clear
    // Editor page.
    AppPreferences editor;
    int colorEditor = 1;  // 1317
    CodeColorTable colors = default_code_colors();
    // Security page.
    shell::CommandAccessTable access;
    int adminMode = 1;  // the table's allow-all state
    // Misc. page: 1343 ticked while option bit 0 is clear.
    int confirmZero = 1;
    // Log Files page.
    uint32_t faultMask = 0;
    uint32_t logMask = 0;
};

// Where the values come from and go to. The program's sink writes them into
// the controller, the application and the log; tests record the calls.
class PrefsSink {
public:
    virtual ~PrefsSink() = default;
    virtual void ReplaceRunFlags(uint32_t flags) = 0;
    // State flag 0x100 on/off and "EnableSoftwareOverrides" in the machine
    // settings' overrides layer.
    virtual void SetSoftOverridesOff(bool off) = 0;
    virtual void WriteEnableSoftwareOverrides(int value) = 0;
    virtual void SetEditor(const AppPreferences& editor, int colorEditor, const CodeColorTable& colors) = 0;
    virtual void SetCurrentFolder(const std::string& folder) = 0;
    virtual void SetAccess(const shell::CommandAccessTable& table, int adminMode, int initialMode) = 0;
    virtual void SetBackupFolder(const std::string& folder) = 0;
    virtual void SetOptionNoZeroConfirm(bool on) = 0;
    virtual void SetMasks(uint32_t faultMask, uint32_t logMask) = 0;
    virtual void NotifyWindows() = 0;
};

// The values the sheet opens with. `ctx` may be null (no controller: the
// Control page then shows the defaults and is left out).
struct PrefsSources {
    const ControlContext* ctx = nullptr;
    const AppPreferences* prefs = nullptr;
    const shell::CommandAccessTable* access = nullptr;
    int colorEditor = 1;
    const CodeColorTable* colors = nullptr;
    uint32_t faultMask = 0;
    uint32_t logMask = 0;
};
PrefsValues read_preferences(const PrefsSources& sources);

// OK: hands the sheet's values to `sink` in the order the program relies on
// (run flags, overrides, editor, current folder, access, backup folder,
// option bit, masks, then the windows are told). `current` is what the
// sheet opened with; `runFlags` the controller's run flags now.
void apply_preferences(const PrefsValues& edited, const PrefsValues& current, uint32_t runFlags, PrefsSink& sink);

// ---- Log Files page ----------------------------------------------------
struct LogLevelEntry {
    unsigned stringId;
    const char* text;  // "name~description~"
    uint32_t bit;
};
inline constexpr int kLogLevelCount = 7;
extern const std::array<LogLevelEntry, kLogLevelCount> kLogLevelEntries;

// The text before the first "~", and the text between the first and second.
std::string log_level_name(const char* text);
std::string log_level_description(const char* text);
using LogTicks = std::array<bool, kLogLevelCount>;
LogTicks log_ticks_from_mask(uint32_t mask);
// Only the seven bits of the table: other levels' bits are cleared.
uint32_t log_mask_from_ticks(const LogTicks& ticks);

// The backup folder as stored: a trailing separator added when missing.
std::string backup_folder_with_separator(const std::string& folder);
