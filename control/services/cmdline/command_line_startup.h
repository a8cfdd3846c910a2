#pragma once
// What start-up does with the parsed command line: a model and a
// configuration given there become the active machine and the program
// restarts itself through the launcher; the restarted instance takes the
// other values back from the user's settings.

#include <string>

#include "control/services/cmdline/command_line_info.h"

namespace shell {

enum class CommandLineAction {
    go_on,        // start-up continues
    end_instance  // a restart was asked for (or could not be started): end now
};

struct CommandLineContext {
    std::string user_ini;        // user App.ini
    std::string program_folder;  // where the launcher and the programs are
    std::string program_name;    // the program-name variable ("ZAZI", "Divuz")
};

CommandLineAction handle_command_line(CMyCommandLineInfo& info, const CommandLineContext& context);

}  // namespace shell
