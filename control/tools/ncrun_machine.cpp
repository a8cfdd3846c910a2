#include "control/tools/ncrun_machine.h"

#include <cstdio>
#include <array>
#include <filesystem>

#include "control/backends/machine_cfg_rebuild.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_services.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/core/settings_service.h"
#include "control/kernel/core/support_utils.h"
#include "control/kernel/sim/sim_backend.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_changers.h"
#include "control/tooling/tool_library.h"
#include "platform/files/files.h"

namespace {

namespace fs = std::filesystem;

// The built layer and its overrides: the offline pair first, or for the
// controller the machine's own.
bool choose_layers(const fs::path& folder, bool controller, std::string& error) {
    const std::pair<const char*, const char*> offline{"MachineSim.ini", "MachineSim.cfg"};
    const std::pair<const char*, const char*> machine{"Machine.ini", "Machine.cfg"};
    for (const auto& [overrides, built] : controller ? std::array{machine, offline} : std::array{offline, machine}) {
        const auto found = platform::find_path_nocase(folder / built);
        if (!found) continue;
        app_settings().SetLayerPaths((folder / overrides).string(), found->string());
        return true;
    }
    error = "no machine configuration (MachineSim.cfg or Machine.cfg) in \"" + folder.string() + "\"";
    return false;
}

// A folder with its base configuration and option files but no built files
// gets them first, as the control program's start gives them; the folder
// holds its own options.
bool build_configuration(const fs::path& folder, std::string& error) {
    MachineCfgRebuildPlace place;
    place.configFolder = folder.string() + "/";
    place.dataFolder = place.configFolder;
    if (rebuild_machine_cfg("Machine.mcf", place)) return true;
    error = "the machine configuration in \"" + folder.string() + "\" cannot be built";
    return false;
}

// The machine's tool library, so that T words name the tools the machine
// knows; without "Tools.INI" only the reference tool exists.
void load_tool_library() {
    auto library = std::make_shared<CToolLibrary>();
    const std::string path = app_settings().FindMachineFile("Tools.INI").value_or(std::string());
    library->Load(path);
    install_tool_library_access(kernel_services(), library);
    // Tool-height measuring reads the sensor data from the program's library.
    set_app_tool_library(library, path);
}

NcrunToolLibraryLoader& edition_loader() {
    static NcrunToolLibraryLoader loader;
    return loader;
}

}  // namespace

void set_ncrun_tool_library_loader(NcrunToolLibraryLoader loader) { edition_loader() = std::move(loader); }

NcrunMachine::~NcrunMachine() {
    if (started_) ctl_shutdown(control_->Context());
    app_settings().SetLayerPaths("", "");
}

bool NcrunMachine::Prepare(const std::string& folderName, bool controller, std::string& error) {
    std::error_code ec;
    const fs::path folder = fs::absolute(folderName, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        error = "configuration folder \"" + folderName + "\" does not exist";
        return false;
    }
    folder_ = folder.string();
    controller_ = controller;
    app_settings().SetWritesSuppressed(true);
    if (!build_configuration(folder, error) || !choose_layers(folder, controller, error)) return false;
    MachineFolders folders;
    folders.configFolder = folder.string() + "/";
    // A machine file the configuration lacks comes from its model's folder
    // (the configuration folder's parent, "+MODEL"), as in the control program.
    folders.modelFolder = folder.parent_path().string() + "/";
    // Files that come with the programs (the card firmware the build makes)
    // are found beside ncrun, as the control program finds them beside it.
    folders.programFolder = get_program_folder();
    app_settings().SetFolders(folders);
    if (!app_settings().FindMachineFile("Machine.COD")) {
        error = "no code table (Machine.COD) in \"" + folder.string() + "\"";
        return false;
    }
    exec_install_services();
    run_install_services(kernel_services());
    sim_register_backend();
    uiThread_.Install(kernel_services());
    // Nobody can set an input of a headless run: a wait on one would never
    // end, so it counts as reached, with a warning, and the trace goes on.
    kernel_services().inputNobodyCanSet = [](ControlContext* ctx, int input, bool on) {
        std::fprintf(stderr, "ncrun: warning: line %d waits for input #%d to go %s; taken as reached\n", ctx->line + 1,
                     input + 1, on ? "on" : "off");
        return true;
    };
    // The changer kinds first: an edition's loader may add its own.
    install_tool_changers();
    if (!edition_loader() || !edition_loader()(folder)) load_tool_library();
    return true;
}

int NcrunMachine::ControllerType() const {
    if (!controller_) return CONTROLLER_SIMULATION;
    SettingSectionScope section(DEFAULT_SETTING_SECTION);
    return app_settings().GetSettingInt("ControllerType", CONTROLLER_SIMULATION);
}

bool NcrunMachine::Start(int controllerType, std::string& error) {
    control_ = std::make_unique<CControl>();
    started_ = ctl_init(control_->Context(), controllerType) != 0;
    if (!started_) error = "the machine configuration in \"" + folder_ + "\" cannot be started";
    if (!started_ && controllerType == CONTROLLER_NEXTMOVE) error += " (no NextMove card answers; is nmcard running?)";
    if (!started_ && controllerType == CONTROLLER_NETWORKED)
        error += " (no networked controller answers; is netctl running, and the bridge's address set with pontiroctl?)";
    // The tool in the spindle and the changer's stations as the machine
    // configuration left them, as the program's start-up reads them.
    if (started_) control_->PersistToolState(false);
    return started_;
}
