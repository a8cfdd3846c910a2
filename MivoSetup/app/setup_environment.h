#pragma once
// What the configuration utility takes from the process it runs in, and the
// windows that tests answer in their place.

#include <functional>
#include <string>
#include <vector>

#include "control/services/folders/system_folders.h"

namespace shell {
class MachineChooser;
}

namespace setup {

class CTARKSetupApp;

struct SetupEnvironment {
    std::string programFolder;  // ends with '/'
    std::vector<std::string> arguments;
    shell::SystemFolders systemFolders;
    // The "Select Machine Configuration" dialog.
    shell::MachineChooser* chooser = nullptr;
    // Whether both mouse buttons are held at this moment (forces the chooser).
    std::function<bool()> bothMouseButtonsDown;
    // Runs the configuration sheet on its start page (0 Welcome, 2 Options);
    // null: start-up ends before the sheet.
    std::function<void(CTARKSetupApp& app, int startPage)> runSheet;
};

}  // namespace setup
