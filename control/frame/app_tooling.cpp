/*
 * Connects the mill tool library and the Machine.cfg rebuild to start-up and the kernel.
 * install_app_tooling only registers a factory and a callback; the library itself comes into being
 * when start-up calls the factory. One CToolLibrary is then shared through a shared_ptr by the
 * port object, the kernel services and the application's library access.
 */
#include "control/frame/app_tooling.h"

#include <memory>

#include "control/backends/machine_cfg_rebuild.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/frame/tool_library_port.h"
#include "control/frame/wvdr32_app.h"
#include "control/services/common/message_box.h"
#include "platform/log/safe_format.h"
#include "control/services/language/translate.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_changers.h"
#include "control/tooling/tool_library.h"

namespace {

constexpr const char* kSaveFailed = "The tool library could not be saved to '%s'.";

// The mill tool library as start-up and shut-down see it. The library object
// itself is shared with the kernel's tool lookups and the sensor data, and
// outlives this face of it.
class MillToolLibrary : public ToolLibraryPort {
public:
    // Creating the object already gives the kernel access to the library, while it is still empty;
    // Load fills that same object afterwards.
    MillToolLibrary() : library_(std::make_shared<CToolLibrary>()) {
        install_tool_library_access(kernel_services(), library_);
    }
    bool Load(const std::string& path) override { return library_->Load(path) != 0; }
    unsigned ValidateMaterials() override { return library_->ValidateMaterials(); }
    void AddMaterial(const std::string& name, int category, double factor) override {
        library_->AddMaterial({name, category, factor});
    }
    bool IsModified() const override { return library_->IsModified(); }
    bool Save(const std::string& path) override {
        if (library_->Save(path)) return true;
        // The text is translated with its %s still in place and the path is filled in afterwards,
        // so a translation has to keep the placeholder. The operator has been told by the time
        // false is returned.
        std::string text = kSaveFailed;
        shell::translate_app_string(text);
        shell::show_message(platform::format_message(text, {path}), shell::MB_OK | shell::MB_ICONERROR);
        return false;
    }
    void UseFile(const std::string& path) override { set_app_tool_library(library_, path); }

private:
    std::shared_ptr<CToolLibrary> library_;
};

}  // namespace

void install_app_tooling(CWVDR32App& app) {
    set_tool_library_factory([] { return std::make_unique<MillToolLibrary>(); });
    install_tool_changers();
    // The folders are asked for at each rebuild, so they need not be known when this is installed.
    // The callback holds a reference to app, which must outlive its use.
    kernel_services().rebuildMachineCfg = [&app](const char* base) {
        MachineCfgRebuildPlace place;
        app.GetConfigFolderPath(place.configFolder);
        place.dataFolder = app.DataFolder();
        return rebuild_machine_cfg(base, place) != 0;
    };
}
