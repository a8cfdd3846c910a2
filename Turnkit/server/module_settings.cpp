/*
 * Holds the library-wide state in function-local statics, each built on first use. The profile
 * path starts as the settings file, and a ProfileSwap replaces it for a scope.
 */
#include "Turnkit/server/module_settings.h"

#include <dlfcn.h>

#include "control/kernel/core/geometry.h"
#include "Turnkit/tools/tool_file.h"

namespace turnkit {

platform::com::Module& server_module() {
    static platform::com::Module module;
    return module;
}

std::filesystem::path module_settings_file() {
    Dl_info info{};
    // dladdr finds the library that holds this function, not the running program; if that fails,
    // the bare name is relative to the working directory.
    if (::dladdr(reinterpret_cast<void*>(&module_settings_file), &info) && info.dli_fname)
        return std::filesystem::path(info.dli_fname).parent_path() / "Turnkit.INI";
    return "Turnkit.INI";
}

void load_module_tolerance() {
    geo_set_tolerance(read_server_tolerance(module_settings_file()));
    geo_scale_tolerance(10.0);
}

namespace {

std::filesystem::path& profile_slot() {
    static std::filesystem::path file = module_settings_file();
    return file;
}

}  // namespace

const std::filesystem::path& current_profile_file() { return profile_slot(); }

// The old path is copied before the slot is overwritten, so nested swaps must end in reverse
// order.
ProfileSwap::ProfileSwap(std::filesystem::path file) : previous_(profile_slot()) { profile_slot() = std::move(file); }

ProfileSwap::~ProfileSwap() { profile_slot() = previous_; }

namespace {

std::filesystem::path& help_slot() {
    static std::filesystem::path file;
    return file;
}

}  // namespace

void set_help_file(std::filesystem::path file) { help_slot() = std::move(file); }
const std::filesystem::path& help_file() { return help_slot(); }

}  // namespace turnkit
