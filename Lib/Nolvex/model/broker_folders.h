#pragma once
// Where the broker keeps its files: the folder "Files" (and "MacroVars" inside
// it) beside the host program, or in the user's data folder when the
// program's folder cannot be written.

#include <filesystem>

namespace nolvex {

// The host program's folder.
std::filesystem::path host_program_folder();

// Chooses the "Files" folder for `hostFolder` and creates it with "MacroVars"
// inside; returns the folder chosen (empty when neither place can be made).
std::filesystem::path prepare_files_folder(const std::filesystem::path& hostFolder);

}  // namespace nolvex
