#pragma once
// Starting the restart launcher and other programs. Programs are started
// from an argument vector, never through a shell.

#include <string>
#include <vector>

namespace shell {

// File name of the outside restart launcher, in the program folder.
inline constexpr const char* kRestartLauncher = "Tolvane";

// The file of a program of the installation ("ZAZI", "Divuz.exe") as it is
// named in `folder` (matched without case; ".exe" dropped). "LATHE" (the
// lathe edition's string) names the Divuz program.
std::string program_file_name(const std::string& folder, const std::string& program_name);

// The launcher's two arguments: the command it runs once the instance lock
// can be taken ("<program> /F" for a restart made at start-up, the program
// alone at exit), and the lock's name.
std::vector<std::string> restart_arguments(const std::string& program_file, bool restarted_switch);

// Starts the launcher of `folder` with `arguments`, with `folder` as the
// current directory of the new process. 0 when started, else a failure code
// (-1; the reason in `error_text` when given).
int start_restart_launcher(const std::string& folder, const std::vector<std::string>& arguments,
                           std::string* error_text = nullptr);

// Starts `argv` (program first; a bare program name is taken from `folder`)
// with `folder` as the current directory of the new process. The process id,
// or 0 after the message "CreateProcess Failed!". `show_command` has no
// meaning for programs here; it is kept for the callers.
int launch_process(const std::string& folder, const std::vector<std::string>& argv, int show_command = 1);

}  // namespace shell
