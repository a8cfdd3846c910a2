#pragma once
// Puts the shell's services into the kernel's service table: translation,
// message boxes, command-line switches, the user's settings, file dumps into
// the log, the extension host and the spindle running-time meter.

#include <string>

struct KernelServices;

namespace shell {

// `user_ini` is the user's App.ini (its values answer userSettingInt).
void install_shell_kernel_services(KernelServices& services, const std::string& user_ini);

// The model's Model.ini answers the kernel's macro-variable store
// ([MacroVars]), so #500..#531 outlive the program.
void install_model_settings(KernelServices& services, const std::string& model_ini);

}  // namespace shell
