/*
 * Moves one set of preferences between an AppPreferences struct, three ini files, the command
 * access table and the controller's run-flag word. LoadSavePreferences picks the direction; load
 * and save mirror each other, so a section or key changed in one must change in the other. Both
 * take the run-flag mask from kept_run_flags, which decides the bits that outlive a run.
 */
#include "control/frame/app_preferences.h"

#include <unistd.h>

#include "control/kernel/core/control_context.h"
#include "platform/files/files.h"
#include "platform/profile/profile_file.h"

namespace {

constexpr const char* kSection = "Preferences";

// Autosave has to create files here, so the folder must be writable and enterable as well as
// readable. An empty name fails before the disk is asked.
bool usable_folder(const std::string& folder) {
    return !folder.empty() && platform::directory_exists(folder) && ::access(folder.c_str(), R_OK | W_OK | X_OK) == 0;
}

struct IntPreference {
    const char* key;
    int AppPreferences::*member;
};

// Both directions walk this table, so a new integer preference needs one row here and a default in
// the struct.
constexpr IntPreference kIntPreferences[] = {
    {"AutoSave", &AppPreferences::autoSave},           {"PromptBeforeSave", &AppPreferences::promptBeforeSave},
    {"SaveBeforeRun", &AppPreferences::saveBeforeRun}, {"AutoSaveDelay", &AppPreferences::autoSaveDelay},
    {"LockFiles", &AppPreferences::lockFiles},         {"QuickRun", &AppPreferences::quickRun},
};

void load(AppPreferences& prefs, const PreferenceFiles& files, shell::CommandAccessTable& table, ControlContext* ctx,
          uint32_t& appFlags) {
    const platform::ProfileFile user(files.userIni), config(files.configIni), model(files.modelIni);
    const AppPreferences defaults;
    // Defaults come from a fresh struct, so a missing key does not keep the value prefs held
    // before the call.
    for (const IntPreference& p : kIntPreferences) prefs.*p.member = user.GetInt(kSection, p.key, defaults.*p.member);

    prefs.defaultDir = config.GetString(kSection, "DefaultDir", "");
    // The name is appended directly, so modelDocsFolder must end with a separator.
    if (!platform::directory_exists(prefs.defaultDir)) prefs.defaultDir = files.modelDocsFolder + "Samples";
    prefs.defaultExt = user.GetString(kSection, "DefaultExt", defaults.defaultExt);
    prefs.initialMode = model.GetInt(kSection, "InitialMode", files.userModeDefault ? 0 : 1);

    if (!table.Load(files.securityFile)) shell::build_default_access_table(table, files.latheEdition);
    // Applied after the table is filled, whether from the file or from the defaults.
    table.SetAllowAll(prefs.initialMode);

    const uint32_t kept = kept_run_flags(files.stepController);
    const auto stored = static_cast<uint32_t>(
        model.GetLong(kSection, "RunPrefs", static_cast<long>(default_run_prefs(files.stepController))));
    // Straight into the word: these are the operator's choices, not a request the back-end may refuse.
    if (ctx) ctx->ReplaceRunFlagBits(kept, stored);

    prefs.autoSaveDir = user.GetString(kSection, "AutoSaveDir", "");
    // The fallback replaces the stored name in prefs, so the next save writes the data folder.
    if (!usable_folder(prefs.autoSaveDir)) prefs.autoSaveDir = files.dataFolder;
    prefs.autoSaveExt = user.GetString(kSection, "AutoSaveExt", defaults.autoSaveExt);
    appFlags = static_cast<uint32_t>(config.GetLong("Settings", "AppFlags", 0));
}

void save(const AppPreferences& prefs, const PreferenceFiles& files, shell::CommandAccessTable& table,
          const ControlContext* ctx, uint32_t appFlags) {
    const platform::ProfileFile user(files.userIni), config(files.configIni), model(files.modelIni);
    for (const IntPreference& p : kIntPreferences) user.WriteInt(kSection, p.key, prefs.*p.member);
    config.WriteString(kSection, "DefaultDir", prefs.defaultDir);
    user.WriteString(kSection, "DefaultExt", prefs.defaultExt);
    model.WriteInt(kSection, "InitialMode", prefs.initialMode);
    if (table.IsChanged()) table.Save(files.securityFile);
    // Without a context RunPrefs keeps its stored value; with one, the mask keeps momentary run
    // state out of the file.
    if (ctx)
        model.WriteInt(kSection, "RunPrefs",
                       static_cast<long>(ctx->runFlags.load() & kept_run_flags(files.stepController)));
    user.WriteString(kSection, "AutoSaveDir", prefs.autoSaveDir);
    user.WriteString(kSection, "AutoSaveExt", prefs.autoSaveExt);
    config.WriteInt("Settings", "AppFlags", static_cast<long>(appFlags));
}

}  // namespace

uint32_t kept_run_flags(bool stepController) {
    uint32_t kept = RUN_SUBPROGRAMS | RUN_VERIFY_WHILE_RUNNING | RUN_RESTORE_UNITS | RUN_WARNINGS_AS_ERRORS;
    return stepController ? kept | RUN_ARC_CENTERS_ABSOLUTE : kept;
}

// Must stay a subset of kept_run_flags. With no stored RunPrefs, subprograms and
// warnings-as-errors therefore start off.
uint32_t default_run_prefs(bool stepController) {
    const uint32_t prefs = RUN_VERIFY_WHILE_RUNNING | RUN_RESTORE_UNITS;
    return stepController ? prefs | RUN_ARC_CENTERS_ABSOLUTE : prefs;
}

void LoadSavePreferences(bool save_mode, AppPreferences& prefs, const PreferenceFiles& files,
                         shell::CommandAccessTable& accessTable, ControlContext* ctx, uint32_t& appFlags) {
    if (save_mode)
        save(prefs, files, accessTable, ctx, appFlags);
    else
        load(prefs, files, accessTable, ctx, appFlags);
}
