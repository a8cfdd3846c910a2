#pragma once
// Extension libraries of the machine configuration.
//
// Section [DLLExtension] of the machine settings lists them as "Ext0",
// "Ext1", ... (the first empty key ends the list); a relative path is taken
// from the configuration folder, and "X.dll" means the file "libX.so" there.
// At controller start-up each listed library that exists is loaded and
// initialised ("InitExtEx", else "InitExt"; 0 is success); at shut-down each
// is told "ExitExt" and unloaded. Only listed libraries are ever loaded,
// and every load is logged.

#include <string>
#include <vector>

struct ControlContext;

namespace shell {

// The file a listed path names, as it is on disk; empty when none exists.
std::string extension_file(const std::string& listed, const std::string& config_folder);

// Loads the listed libraries (controller start-up); returns how many were
// initialised.
int load_extensions(ControlContext* ctx);
// ExitExt and unload, in load order (controller shut-down).
void unload_extensions(ControlContext* ctx);

// The files of the extensions now loaded.
std::vector<std::string> loaded_extensions();

}  // namespace shell
