#pragma once
// Names of program files: the name Save As proposes, the rule for the
// emulated control's program files (".FNC": O0001 to O9999), the three
// filters of the program file dialog and the dialog itself.

#include <string>
#include <vector>

#include "control/editor/nc_environment.h"

// At most 8 characters of the title, cut before the first blank, "#", "%",
// ";", "/" or backslash, then "." and the extension ("PART #2" -> "PART.NC").
std::string propose_save_name(const std::string& title, const std::string& extension);

// The emulated control's programs are named O0001..O9999: a save with the
// extension FNC, or without one while that filter (2) is chosen, must use
// such a name. True when the path may be saved.
bool fanuc_save_name_ok(const std::string& path, int filterIndex);
inline constexpr const char* kInvalidFanucName =
    "Invalid Fanuc Numeric Control Filename!\nThe valid names are: O0001 through O9999";

struct FileFilter {
    std::string name;     // "Numeric Control Files (*.NC)"
    std::string pattern;  // "*.NC"
};
std::vector<FileFilter> program_file_filters(const std::string& defaultExt);

// The filter chosen last ([Settings] ProgExt, 1..3) and its folder.
int stored_filter_index();
void store_filter_index(int index);
std::string folder_of_filter(int index);

// The path chosen in the program file dialog (or by the environment's
// prompt); empty when cancelled.
std::string prompt_program_file_name(const FilePrompt& prompt);
