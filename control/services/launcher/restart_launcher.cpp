#include "control/services/launcher/restart_launcher.h"

#include "control/services/cmdline/process_start.h"
#include "control/services/cmdline/saved_argv.h"
#include "control/services/cmdline/single_instance.h"
#include "platform/process/process.h"

namespace shell {

bool parse_launch_request(const std::vector<std::string>& words, LaunchRequest& request, std::string& problem) {
    if (words.size() != 2) {
        problem = "usage: Tolvane \"<program> [switches]\" <lock name>";
        return false;
    }
    const std::vector<std::string> command = split_command_line({}, words[0]);
    if (command.empty() || command[0].find_first_of("/\\") != std::string::npos || command[0] == "..") {
        problem = "the program must be a file of the launcher's folder: " + words[0];
        return false;
    }
    request.program = command[0];
    request.arguments.assign(command.begin() + 1, command.end());
    request.lock_name = words[1];
    if (request.lock_name.empty() || request.lock_name.find('/') != std::string::npos) {
        problem = "bad lock name: " + words[1];
        return false;
    }
    return true;
}

int run_launch_request(const LaunchRequest& request, const std::filesystem::path& folder, uint32_t wait_ms,
                       std::string& problem) {
    // Once the caller has ended the lock is free. Should the caller hang,
    // the program is started all the same after the wait: its own start-up
    // then tells the operator that an instance is still running.
    InstanceLock lock = InstanceLock::acquire(request.lock_name, wait_ms);
    lock.release();
    const std::string file = program_file_name(folder.string(), request.program);
    platform::Process process = platform::Process::start(folder / file, request.arguments);
    if (!process) {
        problem = "cannot start " + (folder / file).string() + ": " + process.error();
        return 1;
    }
    return 0;
}

}  // namespace shell
