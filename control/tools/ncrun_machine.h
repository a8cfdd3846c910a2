#pragma once
// The machine ncrun runs on: the configuration folder's offline layers
// (MachineSim.ini over MachineSim.cfg, else Machine.ini over Machine.cfg)
// and its code table, on the simulation; with the controller, the machine's
// own layers on the back-end its "ControllerType" names. Nothing is ever
// written back.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "control/kernel/machine/control.h"
#include "control/tools/headless_ui_thread.h"

// A loader of the machine's tool library in place of the mill's: true when
// it took the configuration folder (ncrun installs the lathe's).
using NcrunToolLibraryLoader = std::function<bool(const std::filesystem::path& configFolder)>;
void set_ncrun_tool_library_loader(NcrunToolLibraryLoader loader);

class NcrunMachine {
public:
    NcrunMachine() = default;
    ~NcrunMachine();
    NcrunMachine(const NcrunMachine&) = delete;
    NcrunMachine& operator=(const NcrunMachine&) = delete;

    // Reads the folder's configuration (`controller`: the machine's own
    // layers first). False with a message naming the folder when it holds
    // no usable machine configuration.
    bool Prepare(const std::string& folder, bool controller, std::string& error);
    // The back-end to start: the configured ControllerType with the
    // controller, else the simulation.
    int ControllerType() const;
    // Starts the controller of that type.
    bool Start(int controllerType, std::string& error);
    ControlContext* Context() { return control_ ? control_->Context() : nullptr; }

private:
    // Declared first: it outlives the controller, whose back-end may still
    // post to it while it closes.
    HeadlessUiThread uiThread_;
    std::unique_ptr<CControl> control_;
    std::string folder_;
    bool controller_ = false;
    bool started_ = false;
};
