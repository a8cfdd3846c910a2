#pragma once
// The application's preferences: autosave, run and editor defaults, the
// operator's access mode, and the run settings kept between runs. They live
// in three files: the user's App.ini, the configuration's App.ini and the
// model's Model.ini; the command access table in the model's Security.dat.

#include <cstdint>
#include <string>

#include "control/services/security/command_access_table.h"

struct ControlContext;

struct AppPreferences {
    int autoSave = 1;
    int promptBeforeSave = 1;
    int saveBeforeRun = 1;
    int autoSaveDelay = 5;  // minutes
    int lockFiles = 1;
    int quickRun = 0;
    std::string defaultDir;
    std::string defaultExt = "NC";
    int initialMode = 1;  // 1: every command allowed
    std::string autoSaveDir;
    std::string autoSaveExt = "bak";
};

// Where the preferences are kept and what decides their defaults.
struct PreferenceFiles {
    std::string userIni;           // data folder App.ini
    std::string configIni;         // configuration folder App.ini
    std::string modelIni;          // model folder Model.ini
    std::string securityFile;      // model folder Security.dat
    std::string dataFolder;        // fallback of the autosave folder
    std::string modelDocsFolder;   // its "Samples" folder is the fallback program folder
    bool userModeDefault = false;  // the machine's DefaultUserMode is "USER"
    bool stepController = false;   // controller type code 1 also keeps absolute arc centres
    bool latheEdition = false;     // the default access list of the lathe edition
};

// The run-flag bits kept between runs, and their default.
uint32_t kept_run_flags(bool stepController);
uint32_t default_run_prefs(bool stepController);

// Loads (save false) or saves the preferences, the access table, the kept
// run flags of `ctx` (when there is a context) and the persisted AppFlags.
void LoadSavePreferences(bool save, AppPreferences& prefs, const PreferenceFiles& files,
                         shell::CommandAccessTable& accessTable, ControlContext* ctx, uint32_t& appFlags);
