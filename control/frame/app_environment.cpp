/*
 * Fills an AppEnvironment from the running process; the program folder is set before the system
 * folders because their look-up takes it, and other fields keep their defaults.
 */
#include "control/frame/app_environment.h"

#include "platform/files/files.h"
#include "platform/process/self.h"

AppEnvironment process_environment(const std::string& programName, const std::vector<std::string>& arguments) {
    AppEnvironment env;
    env.programName = programName;
    env.programFolder = platform::add_trailing_separator(platform::executable_folder().string());
    env.arguments = arguments;
    env.systemFolders = shell::system_folders(env.programFolder);
    return env;
}
