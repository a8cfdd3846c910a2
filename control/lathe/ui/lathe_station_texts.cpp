/*
 * Supplies the frame's station items with tool descriptions from the application's library,
 * fetched anew for each request.
 */
#include "control/lathe/ui/lathe_station_texts.h"

#include "control/frame/station_tool_texts.h"
#include "control/lathe/tool_library_client.h"
#include "control/lathe/ui/lathe_tool_library_port.h"

namespace lathe {

std::optional<std::string> station_tool_description(const CTToolLibrary* library, int tool, bool metric) {
    // A missing or empty library and an unknown tool give no value, which differs from a tool
    // whose description is an empty text.
    if (library == nullptr || library->IsEmpty()) return std::nullopt;
    const CTTool found = library->GetTool(tool);
    if (found.IsEmpty()) return std::nullopt;
    return found.Description(metric);
}

void install_lathe_station_texts() {
    set_station_tool_description([](int tool, bool metric) {
        const std::shared_ptr<CTToolLibrary> library = app_lathe_tool_library();
        return station_tool_description(library.get(), tool, metric);
    });
}

}  // namespace lathe
