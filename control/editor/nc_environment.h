#pragma once
// What the program documents need of the application: its preferences and
// folders, the controller, the status bar and the file dialog. The
// application fills it in at start-up; tests fill in their own.

#include <functional>
#include <string>

struct ControlContext;

struct FilePrompt {
    bool open = true;
    std::string title;
    std::string proposedName;  // save dialogs
};

struct NCDocEnvironment {
    std::string profilePath;  // the application profile (configuration App.ini)
    std::string dataFolder;   // the user's data folder: renumbering's TEMP.000
    std::string fanucProgramFolder;
    std::string defaultDir;
    std::string defaultExt = "NC";
    std::string autoSaveDir;
    std::string autoSaveExt = "bak";
    bool lockFiles = false;
    bool quickRun = false;

    std::function<ControlContext*()> context;
    // The chosen path, empty when cancelled; unset: the program file dialog.
    std::function<std::string(const FilePrompt&)> promptFileName;
    std::function<void(const std::string&)> statusText;
};

NCDocEnvironment& nc_doc_environment();
ControlContext* nc_context();
void nc_status_text(const std::string& text);
