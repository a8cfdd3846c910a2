/*
 * Finds program files by name regardless of case and starts them with a chosen current directory.
 * Both public start functions go through start_in, which switches the directory of this process
 * for the moment of the start and then puts it back. Their results read differently:
 * start_restart_launcher gives 0 for success, launch_process gives 0 for failure.
 */
#include "control/services/cmdline/process_start.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "control/services/cmdline/single_instance.h"
#include "control/services/common/message_box.h"
#include "platform/files/files.h"
#include "platform/process/process.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

// The current directory belongs to the whole process: one change at a time.
std::mutex directory_mutex;

// Starts a program with `folder` as the current directory it inherits.
platform::Process start_in(const std::string& folder, const fs::path& program,
                           const std::vector<std::string>& arguments) {
    // Held until the old directory is back, so that two starts at once can't inherit or restore
    // each other's folder.
    std::lock_guard guard(directory_mutex);
    std::error_code ec;
    const fs::path previous = fs::current_path(ec);
    if (!folder.empty()) fs::current_path(folder, ec);
    platform::Process process = platform::Process::start(program, arguments);
    if (!previous.empty()) fs::current_path(previous, ec);
    return process;
}

bool ends_with_exe(const std::string& name) {
    // The length test keeps a bare ".exe" from being stripped to an empty name.
    return name.size() > 4 && platform::equals_nocase(name.substr(name.size() - 4), ".exe");
}

}  // namespace

// The result is a file name without folder, spelled as on disk: "divuz.EXE" is looked up as
// "divuz" and may come back as "Divuz". When nothing is found the stripped name is returned, so a
// missing program shows up only when it is started.
std::string program_file_name(const std::string& folder, const std::string& program_name) {
    std::string name = ends_with_exe(program_name) ? program_name.substr(0, program_name.size() - 4) : program_name;
    const fs::path base = folder.empty() ? "." : folder;
    if (const auto found = platform::find_path_nocase(base / name)) return found->filename().string();
    // The lathe edition restarts itself by its edition string, LATHE.exe:
    // its file is the Divuz program.
    if (platform::equals_nocase(name, "LATHE"))
        if (const auto found = platform::find_path_nocase(base / "Divuz")) return found->filename().string();
    return name;
}

std::vector<std::string> restart_arguments(const std::string& program_file, bool restarted_switch) {
    // Program and switch form one argument, not two: "ZAZI" with the switch gives {"ZAZI /F",
    // "MivoAppMutex"}.
    return {restarted_switch ? program_file + " /F" : program_file, kAppMutexName};
}

int start_restart_launcher(const std::string& folder, const std::vector<std::string>& arguments,
                           std::string* error_text) {
    const fs::path launcher = fs::path(folder) / program_file_name(folder, kRestartLauncher);
    platform::Process process = start_in(folder, launcher, arguments);
    if (process) return 0;
    if (error_text) *error_text = process.error();
    return -1;
}

int launch_process(const std::string& folder, const std::vector<std::string>& argv, int) {
    if (argv.empty()) {
        show_message("CreateProcess Failed!", MB_OK | MB_ICONERROR);
        return 0;
    }
    fs::path program = platform::from_windows_path(argv[0]);
    // Only a bare name is looked up in `folder`; a name with a path is used as converted.
    if (!program.has_parent_path()) program = fs::path(folder) / program_file_name(folder, argv[0]);
    // The program's own name is left out here, as the start call takes it separately.
    platform::Process process = start_in(folder, program, {argv.begin() + 1, argv.end()});
    if (!process) {
        show_message("CreateProcess Failed!", MB_OK | MB_ICONERROR);
        return 0;
    }
    return process.pid();
}

}  // namespace shell
