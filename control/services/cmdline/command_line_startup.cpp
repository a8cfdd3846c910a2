/*
 * Decides at start-up whether this instance goes on or gives way to a restarted one. When both a
 * model and a configuration are given, their names are checked, the values are written to the
 * user's settings and the launcher is started. The new instance is marked by its F switch and
 * reads the values back. The launcher is only told the program and the lock name, so the settings
 * must be written before it starts.
 */
#include "control/services/cmdline/command_line_startup.h"

#include "control/services/cmdline/process_start.h"
#include "control/services/common/folder_name.h"
#include "platform/log/safe_format.h"
#include "control/services/language/translate.h"
#include "platform/profile/profile_file.h"

namespace shell {
namespace {

// The section keeps the spelling earlier versions wrote.
constexpr const char* kCommandLineSection = "ComandLine";

// Replaces these fields whatever the command line held; Model and Config stay as parsed, since
// store puts them in another section.
void read_back(CMyCommandLineInfo& info, const platform::ProfileFile& ini) {
    info.Elearning = ini.GetBool(kCommandLineSection, "Elearning", false);
    info.OnTop = ini.GetBool(kCommandLineSection, "OnTop", false);
    info.Load = ini.GetBool(kCommandLineSection, "Load", false);
    info.WorkspaceName = ini.GetString(kCommandLineSection, "WorkspaceName", "");
    info.Emul = ini.GetString(kCommandLineSection, "Emul", "");
}

// The keys of the command-line section must match those in read_back, or a value is lost across
// the restart.
void store(const CMyCommandLineInfo& info, const platform::ProfileFile& ini) {
    ini.WriteString("Settings", "ActiveModel", info.Model);
    ini.WriteString("Settings", "ActiveConfig", info.Config);
    ini.WriteInt(kCommandLineSection, "Elearning", info.Elearning ? 1 : 0);
    ini.WriteInt(kCommandLineSection, "OnTop", info.OnTop ? 1 : 0);
    ini.WriteInt(kCommandLineSection, "Load", info.Load ? 1 : 0);
    ini.WriteString(kCommandLineSection, "WorkspaceName", info.WorkspaceName);
    ini.WriteString(kCommandLineSection, "Emul", info.Emul);
}

// The model and configuration name folders: refuse names that would reach
// outside the data folder.
bool machine_names_safe(const CMyCommandLineInfo& info) {
    // Stops at the first bad name, so the operator sees one message at most.
    for (const std::string* name : {&info.Model, &info.Config}) {
        const std::string problem = folder_name_problem(*name);
        if (!problem.empty()) {
            show_message(problem, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    return true;
}

}  // namespace

CommandLineAction handle_command_line(CMyCommandLineInfo& info, const CommandLineContext& context) {
    const platform::ProfileFile ini(context.user_ini);
    // Tested before the model and configuration, so that a restarted instance can't launch yet
    // another restart.
    if (info.Restarted) {
        read_back(info, ini);
        return CommandLineAction::go_on;
    }
    if (info.Model.empty() || info.Config.empty()) return CommandLineAction::go_on;
    // A refused name leaves the settings untouched and start-up continues.
    if (!machine_names_safe(info)) return CommandLineAction::go_on;

    store(info, ini);
    const std::string program = program_file_name(context.program_folder, context.program_name);
    std::string error;
    if (start_restart_launcher(context.program_folder, restart_arguments(program, true), &error) != 0) {
        std::string format = "Error running Restart Helper App: %s\nYou must manually restart the application.";
        translate_app_string(format);
        show_message(platform::format_message(format, {error}), MB_OK | MB_ICONERROR);
    }
    // Also reached when the launcher failed: the settings are already written, and the message
    // asks the operator to restart by hand.
    return CommandLineAction::end_instance;
}

}  // namespace shell
