#pragma once
// What the application object takes from the process it runs in: its name,
// folder and command line, the system's folders, and the operator's dialogs
// that tests answer in their place.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "control/services/folders/system_folders.h"

class QWidget;
namespace shell {
class MachineChooser;
}

struct AppEnvironment {
    // The program-name variable at start ("ZAZI"; the lathe edition's own).
    std::string programName = "ZAZI";
    std::string programFolder;           // ends with '/'
    std::vector<std::string> arguments;  // the words after the program's name
    shell::SystemFolders systemFolders;
    // Message boxes as Qt dialogs (false: whatever presenter is installed).
    bool qtMessageBoxes = true;
    bool showSplash = true;
    // How long a second start waits for the single-instance lock.
    uint32_t instanceWaitMs = 4000;
    // The controller start-up prompt: 4 retry, 3 simulate, 2 exit. Empty: the dialog.
    std::function<int(QWidget* parent)> askControllerInit;
    // The machine chooser; null: the dialog.
    shell::MachineChooser* machineChooser = nullptr;
    // The tip of the day at start-up (when the operator wants it).
    bool showTips = true;
    // The automation server on the session bus.
    bool automationServer = true;
    // The edition's own tooling, installed over the mill's at start-up (the
    // lathe's tool library and the kernel's look-ups in it); empty: the mill's.
    std::function<void()> installEditionTooling;
};

// The environment of the running program.
AppEnvironment process_environment(const std::string& programName, const std::vector<std::string>& arguments);
