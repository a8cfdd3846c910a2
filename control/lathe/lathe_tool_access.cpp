#include "control/lathe/lathe_tool_access.h"

#include <string>

#include "control/kernel/core/kernel_services.h"
#include "control/lathe/lathe_dialect.h"
#include "control/lathe/tool_library_client.h"
#include "platform/log/logger.h"

namespace lathe {

namespace {

// The axes of the lathe that carry the tool offset: Z (0) and X (1).
constexpr int kLatheOffsetAxes = 0x3;

void log_fault(const char* lookup, int tool, const ComError& error) {
    platform::log_message(platform::LOG_ERROR, std::string("Tool library ") + lookup + " of tool " +
                                                   std::to_string(tool) + ": " + error.what());
}

// Runs `body` on the library, answering `none` when there is no library or
// the server fails.
template <class Result, class Body>
Result guarded(const std::shared_ptr<CTToolLibrary>& library, const char* lookup, int tool, Result none, Body body) {
    if (!library || library->IsEmpty()) return none;
    try {
        return body(*library);
    } catch (const ComError& error) {
        log_fault(lookup, tool, error);
        return none;
    }
}

}  // namespace

void install_lathe_tool_access(KernelServices& services, std::shared_ptr<CTToolLibrary> library) {
    ToolLibraryAccess& tools = services.tools;
    tools.count = [library] {
        return guarded(library, "size", 0, 0, [](CTToolLibrary& lib) { return lib.LibrarySize() - 1; });
    };
    tools.defined = [library](int tool) {
        return guarded(library, "look-up", tool, false, [tool](CTToolLibrary& lib) {
            if (tool < 0 || tool >= lib.LibrarySize()) return false;
            const CTTool found = lib.GetTool(tool);
            return !found.IsEmpty() && found.Valid();
        });
    };
    tools.station = [library](int tool) {
        return guarded(library, "station", tool, 0, [tool](CTToolLibrary& lib) {
            const CTTool found = lib.GetTool(tool);
            return found.IsEmpty() ? 0 : found.Station();
        });
    };
    // The lathe keeps no heights or diameters: its offsets are the point below.
    tools.height = [](int) { return 0.0; };
    tools.diameter = [](int) { return 0.0; };
    tools.diameterOffset = [](int) { return 0.0; };
    tools.offsetPoint = [library](int tool, double out[4]) {
        guarded(library, "offsets", tool, 0, [tool, out](CTToolLibrary& lib) {
            if (tool < 0 || tool >= lib.LibrarySize()) return 0;
            const CTTool found = lib.GetTool(tool);
            if (found.IsEmpty()) return 0;
            // Read both before writing either: a fault leaves the point clear.
            const double z = found.OffsetZ();
            const double x = found.OffsetX();
            out[0] = z;
            out[1] = x;
            return 0;
        });
    };
    tools.noToolStation = 0;
    tools.offsetAxes = kLatheOffsetAxes;
    // Lathe tools go with the lathe's block interpretation.
    install_lathe_dialect(services);
}

}  // namespace lathe
