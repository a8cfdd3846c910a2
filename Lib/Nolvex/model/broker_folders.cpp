#include "Lib/Nolvex/model/broker_folders.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/files/files.h"
#include "platform/process/self.h"

namespace nolvex {

namespace {

bool writable_folder(const std::filesystem::path& folder) {
    return platform::directory_exists(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path user_data_folder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "Mivo";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "Mivo";
    return {};
}

bool make_files_folder(const std::filesystem::path& files) {
    return platform::create_directory_path(files / "MacroVars") && writable_folder(files);
}

}  // namespace

std::filesystem::path host_program_folder() { return platform::executable_folder(); }

std::filesystem::path prepare_files_folder(const std::filesystem::path& hostFolder) {
    const std::filesystem::path beside = hostFolder / "Files";
    const bool besideUsable =
        platform::directory_exists(beside) ? writable_folder(beside) : writable_folder(hostFolder);
    if (besideUsable && make_files_folder(beside)) return beside;
    const std::filesystem::path data = user_data_folder();
    if (!data.empty() && make_files_folder(data / "Files")) return data / "Files";
    return {};
}

}  // namespace nolvex
