/*
 * Loads the extension libraries the settings list, initialises them and keeps the successful ones
 * in a shared list until shutdown. Each listed path is resolved to a file on disk, loaded, then
 * asked to initialise; a failure at one step skips that library and the loop goes on. Unloading
 * takes the whole list, lets each library clean up and then releases it. The mutex guards the list
 * alone and is not held while extension code runs.
 */
#include "control/services/extensions/extension_host.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "control/kernel/core/settings_service.h"
#include "control/services/common/message_box.h"
#include "control/services/extensions/host_exports.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/dynlib/library_name.h"
#include "platform/files/files.h"
#include "platform/log/logger.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

using InitExtEx = int (*)(void* instance, int reserved);
using InitExt = int (*)();
using ExitExt = int (*)();

std::mutex loaded_mutex;
std::vector<platform::DynamicLibrary> loaded;

// The program's own module, handed to "InitExtEx" as the application's
// instance: an extension may look the host functions up through it.
void* program_module() {
    // A null name makes dlopen return the handle of the main program. It is obtained once and kept
    // for the life of the process.
    static void* module = ::dlopen(nullptr, RTLD_NOW);
    return module;
}

std::vector<std::string> listed_extensions() {
    SettingsService& settings = app_settings();
    settings.SetSettingSection("DLLExtension");
    std::vector<std::string> paths;
    for (int i = 0;; ++i) {
        const std::string key = "Ext" + std::to_string(i);
        std::string path = settings.GetSettingString(key.c_str(), "");
        // A gap ends the list: with Ext0, Ext1 and Ext3 set, Ext3 is not read.
        if (path.empty()) break;
        paths.push_back(std::move(path));
    }
    // The section is state of the shared settings object, so later readers depend on this reset.
    settings.SetSettingSection(nullptr);  // back to the default section
    return paths;
}

// Calls the initialisation; false when it failed, threw, or is missing.
bool initialise(const platform::DynamicLibrary& library) {
    // InitExtEx alone decides when it is present; InitExt is not tried after it fails. The catch
    // keeps an extension's exception from ending the start-up of the others.
    try {
        if (auto init_ex = library.find_symbol<InitExtEx>("InitExtEx")) return init_ex(program_module(), 0) == 0;
        if (auto init = library.find_symbol<InitExt>("InitExt")) return init() == 0;
    } catch (...) {}
    return false;
}

}  // namespace

std::string extension_file(const std::string& listed, const std::string& config_folder) {
    fs::path path(platform::from_windows_path(listed));
    if (path.is_relative()) path = fs::path(config_folder) / path;
    const fs::path mapped = path.parent_path() / platform::library_file_name(path.filename().string());
    // The mapped name wins over the name as listed. For "probe.dll" and the folder "/cfg" the
    // candidates are "/cfg/libprobe.so", then "/cfg/probe.dll". A folder that bears the name is
    // passed over.
    for (const fs::path& candidate : {mapped, path}) {
        const auto found = platform::find_path_nocase(candidate);
        if (found && platform::regular_file_exists(*found)) return fs::absolute(*found).string();
    }
    return {};
}

int load_extensions(ControlContext*) {
    int count = 0;
    host_exports(nullptr);  // the exports stay linked into the program
    const std::string config_folder = app_settings().Folders().configFolder;
    for (const std::string& listed : listed_extensions()) {
        const std::string file = extension_file(listed, config_folder);
        if (file.empty()) {
            platform::log_printf(platform::LOG_WARNING, "Extension library not found: %s", listed);
            continue;
        }
        platform::DynamicLibrary library = platform::DynamicLibrary::load(file);
        if (!library) {
            platform::log_printf(platform::LOG_ERROR, "Extension library not loaded: %s", library.error());
            show_message(library.error(), MB_OK | MB_ICONERROR);
            continue;
        }
        if (!initialise(library)) {
            platform::log_printf(platform::LOG_WARNING, "Extension library failed to initialise: %s", file);
            continue;  // unloaded as `library` goes
        }
        platform::log_printf(platform::LOG_VERBOSE, "Extension library loaded: %s", file);
        // The lock starts only after initialisation, so an extension's own start-up code may call
        // loaded_extensions without blocking on itself.
        std::lock_guard guard(loaded_mutex);
        // The handle must be moved into the list, since the local object would otherwise unload
        // the library at the end of this pass.
        loaded.push_back(std::move(library));
        ++count;
    }
    return count;
}

void unload_extensions(ControlContext*) {
    std::vector<platform::DynamicLibrary> libraries;
    {
        std::lock_guard guard(loaded_mutex);
        // Emptying the shared list first lets ExitExt run without the mutex; a second call finds
        // nothing to unload.
        libraries.swap(loaded);
    }
    for (auto& library : libraries) {
        try {
            // ExitExt is optional, and an exception from it does not keep the library loaded.
            if (auto exit = library.find_symbol<ExitExt>("ExitExt")) exit();
        } catch (...) {}
        platform::log_printf(platform::LOG_VERBOSE, "Extension library unloaded: %s", library.path().string());
        // Releasing comes last because ExitExt is code inside the library and the log line above
        // still reads its path.
        library = platform::DynamicLibrary();
    }
    reset_raw_output_image();
}

std::vector<std::string> loaded_extensions() {
    std::lock_guard guard(loaded_mutex);
    std::vector<std::string> files;
    for (const auto& library : loaded) files.push_back(library.path().string());
    return files;
}

}  // namespace shell
