#include "Lib/Nolvex/model/broker_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/files/files.h"
#include "platform/log/logger.h"
#include "platform/process/self.h"

namespace nolvex {

namespace {

namespace fs = std::filesystem;

bool writable_folder(const fs::path& folder) {
    return platform::directory_exists(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

fs::path user_data_folder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "Mivo";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "Mivo";
    return {};
}

bool make_files_folder(const fs::path& files) {
    return platform::create_directory_path(files / "MacroVars") && writable_folder(files);
}

// Copies `from` to `to` unless `to` is there already: what the user's data
// folder holds is newer than the program folder's old copy.
void adopt_file(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (fs::exists(to, ec) || !fs::is_regular_file(from, ec)) return;
    std::string bytes;
    if (!platform::read_file(from, bytes)) return;
    if (const std::error_code written = platform::atomic_write_file(to, bytes))
        platform::log_printf(platform::LOG_WARNING, "%s not taken over into %s: %s", from.string().c_str(),
                             to.string().c_str(), written.message().c_str());
}

// Earlier versions kept the files beside the program: their values are
// taken over once, so that nothing stored there is lost. The program folder
// itself is only read.
void adopt_old_files(const fs::path& old, const fs::path& files) {
    std::error_code ec;
    if (!fs::is_directory(old, ec) || fs::equivalent(old, files, ec)) return;
    adopt_file(old / "G54P", files / "G54P");
    for (const auto& entry : fs::directory_iterator(old / "MacroVars", ec))
        adopt_file(entry.path(), files / "MacroVars" / entry.path().filename());
}

}  // namespace

fs::path host_program_folder() { return platform::executable_folder(); }

fs::path prepare_files_folder(const fs::path& hostFolder) {
    const fs::path data = user_data_folder();
    if (data.empty() || !make_files_folder(data / "Files")) {
        platform::log_printf(platform::LOG_WARNING,
                             "The broker's folder %s cannot be made: macro variables and work offsets are not saved",
                             (data / "Files").string().c_str());
        return {};
    }
    adopt_old_files(hostFolder / "Files", data / "Files");
    return data / "Files";
}

}  // namespace nolvex
