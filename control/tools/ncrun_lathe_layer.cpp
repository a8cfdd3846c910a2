/*
 * Hooks a tool-library loader into NcrunMachine::Prepare that takes a configuration folder only
 * when its model names the lathe edition; for other folders it returns false and Prepare loads the
 * mill's library. The library it makes stays in one process-wide slot, which the two queries at
 * the end read, so their answers count only after Prepare has run.
 */
#include "control/tools/ncrun_lathe_layer.h"

#include <cstdio>
#include <memory>
#include <string>

#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"
#include "control/lathe/lathe_tool_access.h"
#include "control/lathe/tool_library_client.h"
#include "control/lathe/verify/turn_tool_outline.h"
#include "control/services/machine/machine_config_info.h"
#include "control/tools/ncrun_machine.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"

namespace {

// Null until the loader has taken a lathe folder; that null is what tells a mill from a lathe.
std::shared_ptr<lathe::CTToolLibrary>& loaded_library() {
    static std::shared_ptr<lathe::CTToolLibrary> library;
    return library;
}

// True when the folder's model (its parent "+MODEL") names the lathe edition.
bool is_lathe_configuration(const std::filesystem::path& folder) {
    const auto model = platform::find_path_nocase(folder.parent_path() / "Model.dat");
    if (!model) return false;
    return shell::names_lathe_edition(
        platform::get_private_profile_string("Model", "MachineType", "", model->string(), 64));
}

bool load_lathe_tool_library(const std::filesystem::path& folder) {
    if (!is_lathe_configuration(folder)) return false;
    auto library = std::make_shared<lathe::CTToolLibrary>();
    const std::string path = app_settings().FindMachineFile("Tools.INI").value_or(std::string());
    // A library that is incomplete or throws only gets a warning: returning false here would make
    // Prepare load the mill's library for a lathe.
    try {
        if (!library->ReadLibrary(path))
            std::fprintf(stderr, "ncrun: the tool library \"%s\" was not read completely\n", path.c_str());
    } catch (const lathe::ComError& error) {
        std::fprintf(stderr, "ncrun: the lathe tool library cannot be read: %s\n", error.what());
    }
    lathe::install_lathe_tool_access(kernel_services(), library);
    loaded_library() = library;
    return true;
}

}  // namespace

void install_ncrun_lathe_layer() { set_ncrun_tool_library_loader(load_lathe_tool_library); }

bool ncrun_machine_is_lathe() { return loaded_library() != nullptr; }

std::vector<double> ncrun_lathe_tool_outline(int tool) {
    return lathe_verify::library_tool_outline(loaded_library().get(), tool);
}
