#include "control/lathe/verify/turn_tool_outline.h"

#include "control/lathe/tool_library_client.h"
#include "platform/log/logger.h"

namespace lathe_verify {

std::vector<double> library_tool_outline(const lathe::CTToolLibrary* library, int tool) {
    if (!library || library->IsEmpty() || tool <= 0) return {};
    try {
        const lathe::CTTool found = library->GetTool(tool);
        if (found.IsEmpty()) return {};
        return found.CreateToolPoints();
    } catch (const lathe::ComError& error) {
        // A run is never stopped for a picture: the tool is drawn without outline.
        platform::log_printf(platform::LOG_ERROR, "Verify: no outline for tool %d: %s", tool, error.what());
        return {};
    }
}

}  // namespace lathe_verify
