/*
 * Works out the base folders from environment variables, the user's XDG folder file and the
 * program's own location. Nothing is created or checked for existence; a user folder that cannot
 * be derived stays empty.
 */
#include "control/services/folders/system_folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace shell {
namespace {

// An unset variable and an empty one look the same to callers, and both lead to the fallback.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs.
std::string documents_from_user_dirs(const std::string& home) {
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = home + "/.config";
    if (config.empty()) return {};
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded, its five characters being replaced: with home
        // "/home/u", "$HOME/Docs" becomes "/home/u/Docs".
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // A relative value is passed over and the search goes on with the next line.
        if (!value.empty() && value.front() == '/') return value;
    }
    return {};
}

}  // namespace

SystemFolders system_folders(const std::string& program_folder) {
    SystemFolders folders;
    const std::string home = env("HOME");
    folders.documents = documents_from_user_dirs(home);
    if (folders.documents.empty() && !home.empty()) folders.documents = home + "/Documents";
    folders.app_data = env("XDG_DATA_HOME");
    if (folders.app_data.empty() && !home.empty()) folders.app_data = home + "/.local/share";
    folders.common_documents = "/srv";
    folders.common_app_data = "/var/lib";
    if (!program_folder.empty()) {
        std::filesystem::path program(program_folder);
        // A trailing slash would make the next parent_path strip only the slash. With this step
        // both "/opt/x/bin/" and "/opt/x/bin" give "/opt/x/share".
        if (!program.has_filename()) program = program.parent_path();
        folders.common_files = (program.parent_path() / "share").string();
    }
    return folders;
}

}  // namespace shell
