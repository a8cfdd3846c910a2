/*
 * Keeps the application's current tool library and its path for the whole process, and connects a
 * library to the kernel's tool queries.
 */
#include "control/tooling/app_tool_library.h"

#include <mutex>

#include "control/kernel/core/kernel_services.h"
#include "control/tooling/tool_library.h"

namespace {

struct AppLibrary {
    std::mutex lock;
    std::shared_ptr<CToolLibrary> library;
    std::string path;
};

// Built on first use, which C++ makes safe between threads.
AppLibrary& app_library() {
    static AppLibrary instance;
    return instance;
}

}  // namespace

// Both values change under one lock, but a caller reading them in two calls may see a change in
// between.
void set_app_tool_library(std::shared_ptr<CToolLibrary> library, const std::string& path) {
    AppLibrary& app = app_library();
    std::lock_guard guard(app.lock);
    app.library = std::move(library);
    app.path = path;
}

// The returned pointer keeps the library alive even if another is set meanwhile; the lock does not
// cover the library's contents.
std::shared_ptr<CToolLibrary> app_tool_library() {
    AppLibrary& app = app_library();
    std::lock_guard guard(app.lock);
    return app.library;
}

std::string app_tool_library_path() {
    AppLibrary& app = app_library();
    std::lock_guard guard(app.lock);
    return app.path;
}

// Each function holds its own shared pointer, so the services keep using this library even after
// set_app_tool_library sets another.
void install_tool_library_access(KernelServices& services, std::shared_ptr<CToolLibrary> library) {
    ToolLibraryAccess& tools = services.tools;
    // Entry 0, the reference tool, is not counted.
    tools.count = [library] { return library->ToolCount() - 1; };
    tools.defined = [library](int tool) { return library->IsToolDefined(tool); };
    tools.station = [library](int tool) { return library->GetTool(tool).Station; };
    tools.height = [library](int tool) { return library->GetTool(tool).Height; };
    tools.diameter = [library](int tool) { return library->GetTool(tool).Diam; };
    tools.diameterOffset = [library](int tool) { return library->GetTool(tool).DiamOffset; };
}
