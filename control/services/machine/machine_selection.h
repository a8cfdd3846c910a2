#pragma once
// Choosing the active machine configuration at start-up, and making a copy
// of the current configuration under a new serial text.

#include <memory>
#include <string>

#include "control/services/machine/machine_config_info.h"
#include "control/services/machine/multi_machine_mgr.h"

namespace shell {

// Replaces `info` with the description loaded from `folder`; reports a
// failure ("Error loading config from path.") and returns 0.
int LoadMachineConfigInfo(const std::string& folder, std::unique_ptr<MachineConfigInfo>& info);

struct MachineSelectionInput {
    std::string data_folder;
    std::string program_folder;     // holds Mivo.INI
    std::string user_ini;           // user App.ini
    std::string command_line_file;  // the command line's plain file name
    bool force_chooser = false;     // both mouse buttons held at start
};

// 1 when a configuration is active in `info`, 0 when none is installed or
// the operator cancelled the chooser.
int SelectMachineConfiguration(const MachineSelectionInput& input, MachineChooser& chooser,
                               std::unique_ptr<MachineConfigInfo>& info);

// Whether a command-line file names a configuration: its upper-cased name
// holds "MACHINE.MCF" at its start or right after a folder separator.
bool names_machine_file(const std::string& file);

enum class CopyResult { copied, same_configuration, refused };

// Copies the configuration folder `info` describes to "#<serial>" beside it
// and writes the new serial text into the copies of its machine files. The
// caller has saved the running state first (layout, tool state,
// preferences). `serial` is trimmed; a name that is no safe folder name, or
// that another configuration already has, is refused with a message.
CopyResult copy_current_configuration(const MachineConfigInfo& info, const std::string& serial);

}  // namespace shell
