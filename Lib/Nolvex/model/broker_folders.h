#pragma once
// Where the broker keeps its files: the folder "Files" (and "MacroVars" inside
// it) in the user's data folder, since the program's folder may be
// read-only. Files an earlier version left beside the program are taken
// over once.

#include <filesystem>

namespace nolvex {

// The host program's folder.
std::filesystem::path host_program_folder();

// Creates the "Files" folder with "MacroVars" inside, copies into it what
// `hostFolder`/"Files" holds and it does not, and returns it (empty, with a
// log line, when it cannot be made).
std::filesystem::path prepare_files_folder(const std::filesystem::path& hostFolder);

}  // namespace nolvex
