/*
 * Finds, checks and loads the plug-in library that an option names, and has it make the settings
 * dialog. The manager turns the bare name into a path; the path must be an existing file directly
 * in one of the given folders, and neither it nor its folder may be writable by other users. Only
 * then is the library loaded, kept for the life of the process and asked for a dialog. A refusal
 * is logged and returned as text beside a null dialog.
 */
#include "Kitwright/option/option_plugin.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>

#include "platform/dynlib/dynamic_library.h"
#include "platform/files/files.h"
#include "platform/log/logger.h"
#include "platform/process/self.h"

namespace kitoption {
namespace {

namespace fs = std::filesystem;

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A base name: no folder part, no drive, nothing that climbs out.
bool is_bare_name(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.front() != '.';
}

// A path that cannot be examined counts as writable, so it is refused.
bool writable_by_others(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) != 0 || (status.st_mode & S_IWOTH) != 0;
}

// Both sides are resolved first, so a symbolic link is judged by the folder of its target. The
// folder must match exactly: a file in Options/sub/ does not count as lying in Options/. Folders
// that cannot be resolved are passed over.
bool in_trusted_folder(const fs::path& file, const std::vector<std::string>& trusted) {
    std::error_code error;
    const fs::path folder = fs::canonical(file, error).parent_path();
    if (error) return false;
    for (const std::string& candidate : trusted) {
        const fs::path real = fs::canonical(candidate, error);
        if (!error && real == folder) return true;
    }
    return false;
}

// The libraries loaded so far; never unloaded.
void keep_loaded(platform::DynamicLibrary library) {
    static std::mutex mutex;
    // Allocated and not freed, so no destructor unloads the libraries at exit.
    static std::vector<platform::DynamicLibrary>* loaded = new std::vector<platform::DynamicLibrary>;
    const std::lock_guard lock(mutex);
    loaded->push_back(std::move(library));
}

PluginResult refuse(const std::string& why) {
    platform::log_message(platform::LOG_WARNING, "Option plug-in not loaded: " + why);
    return {nullptr, why};
}

}  // namespace

std::vector<std::string> plugin_folders(const std::string& base_file, const std::string& program_folder) {
    const std::string program = platform::add_trailing_separator(program_folder);
    return {folder_of(base_file) + "Options/", program + "Options/", program,
            platform::add_trailing_separator(platform::executable_folder().string())};
}

PluginResult load_option_dialog(mivocfg::IMivoOptionMgr& manager, mivocfg::IMivoOptionObj& option,
                                const std::vector<std::string>& trusted_folders) {
    std::string name;
    // An option without a library is no failure: the result is empty, with no reason and no log
    // line.
    if (platform::com::failed(option.get_OptionDll(&name)) || name.empty()) return {};
    if (!is_bare_name(name)) return refuse("\"" + name + "\" is not a bare library name");
    std::string path;
    if (platform::com::failed(manager.LocateOptionFile(name + ".DLL", &path)) || path.empty())
        return refuse("no place for " + name);
    platform::log_message(platform::LOG_VERBOSE, "Option plug-in " + name + ": " + path);
    // Tested before the folder, as a missing file cannot be resolved and would be reported as
    // lying outside.
    if (!platform::regular_file_exists(path)) return refuse(path + " does not exist");
    if (!in_trusted_folder(path, trusted_folders)) return refuse(path + " lies outside the option folders");
    if (writable_by_others(path) || writable_by_others(fs::path(path).parent_path()))
        return refuse(path + " or its folder may be written by other users");

    platform::DynamicLibrary library = platform::DynamicLibrary::load(fs::absolute(path).string());
    if (!library) return refuse(library.error());
    const auto create = library.find_symbol<CreateOptionDialogFn>(kCreateOptionDialog);
    keep_loaded(std::move(library));
    if (!create) return refuse(path + " has no " + kCreateOptionDialog);
    std::string function_text;
    option.get_OptionDllFunctionName(&function_text);
    IOptionDialog* dialog = create(function_text.c_str());
    if (!dialog) return refuse(path + " made no dialog for \"" + function_text + "\"");
    // The dialog's one reference passes to the caller.
    return {dialog, {}};
}

}  // namespace kitoption
