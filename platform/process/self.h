#pragma once
// Facts about the running process.

#include <filesystem>

namespace platform {

// Full path of the running executable. Empty when the system cannot tell.
std::filesystem::path executable_path();

// Folder that holds the running executable: the program's own folder, where
// the libraries it loads by name and the helper programs it starts live.
std::filesystem::path executable_folder();

// Id of the running process.
int current_process_id();

}  // namespace platform
