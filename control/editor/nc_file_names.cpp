/*
 * Builds and checks program file names and remembers the dialog's filter in the profile. Filter
 * numbers count from 1 in the order of program_file_filters, so moving the Fanuc entry from second
 * place would break the tests for 2.
 */
#include "control/editor/nc_file_names.h"

#include <filesystem>

#include "control/kernel/core/support_utils.h"
#include "platform/files/files.h"
#include "platform/profile/profile_file.h"

std::string propose_save_name(const std::string& title, const std::string& extension) {
    // The length limit comes before the cut: "BRACKET-12" gives "BRACKET-.NC" with extension NC.
    std::string name = title.substr(0, 8);
    const std::size_t cut = name.find_first_of(" #%;/\\");
    if (cut != std::string::npos) name.erase(cut);
    return name + "." + extension;
}

bool fanuc_save_name_ok(const std::string& path, int filterIndex) {
    const std::filesystem::path file = std::filesystem::path(path).filename();
    const std::string extension = file.extension().string();
    // The extension matches in either case, so "part.fnc" is held to the rule as well; other
    // extensions pass unchecked.
    const bool fanuc = platform::equals_nocase(extension, ".FNC") || (extension.empty() && filterIndex == 2);
    if (!fanuc) return true;
    return parse_fanuc_program_name(file.stem().string()) != 0;
}

std::vector<FileFilter> program_file_filters(const std::string& defaultExt) {
    return {{"Numeric Control Files (*." + defaultExt + ")", "*." + defaultExt},
            {"Fanuc Numeric Control Files (*.FNC)", "*.FNC"},
            {"All Files (*.*)", "*.*"}};
}

int stored_filter_index() {
    const platform::ProfileFile profile(nc_doc_environment().profilePath);
    const int index = profile.GetInt("Settings", "ProgExt", 1);
    // A stored number outside the three filters, such as 7, falls back to the first.
    return index >= 1 && index <= 3 ? index : 1;
}

void store_filter_index(int index) {
    const NCDocEnvironment& env = nc_doc_environment();
    if (env.profilePath.empty()) return;
    platform::ProfileFile(env.profilePath).WriteInt("Settings", "ProgExt", index);
}

std::string folder_of_filter(int index) {
    const NCDocEnvironment& env = nc_doc_environment();
    return index == 2 ? env.fanucProgramFolder : env.defaultDir;
}
