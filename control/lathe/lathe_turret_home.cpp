// Homing the turret: an MDI run that shows what it does, changes to the
// empty position (which homes the turret) and, when asked, back to a station.

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/lathe/lathe_turret.h"

namespace lathe {
namespace {

constexpr const char* kLocatingHome = "Locating Turret Home";

}  // namespace

std::string turret_home_lines(const CATC& changer, int station, const std::string& message) {
    std::string lines = "M105(" + message + ")\r\nM6T0\r\n";
    // The run check offers to go back to the station's tool: ask for that
    // tool, whose number the station's need not be.
    if (station >= 0) lines += "M6T" + std::to_string(changer.GetStationTool(station));
    return lines;
}

int turret_locate_home(ControlContext* ctx, int station) {
    CATC* changer = ctx ? ctx->toolChanger : nullptr;
    if (!changer) return 0;
    KernelServices& services = kernel_services();
    const std::string text = turret_home_lines(*changer, station, services.translate(kLocatingHome));
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find("\r\n", from);
        lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        from = end == std::string::npos ? text.size() : end + 2;
    }
    // The run check lets the homing run through while the flag is set.
    const int wasDirect = changer->directMode;
    changer->directMode = 1;
    const int result = services.runLines(ctx, lines);
    changer->directMode = wasDirect;
    return result;
}

}  // namespace lathe
