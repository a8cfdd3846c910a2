/*
 * Collects what identifies the machine and turns it into one line of text. read_machine_identity
 * gathers the fields from the live status, the settings and the machine's description,
 * machine_kind reduces them to an English kind, and identification_line joins the pieces. The kind
 * is a separate argument, so it can be translated in between.
 */
#include "control/panels/run_bar/ident_line.h"

#include <QString>
#include <array>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/core/setting_readers.h"
#include "control/kernel/core/settings_service.h"
#include "control/services/machine/machine_config_info.h"
#include "control/services/machine/multi_machine_mgr.h"

namespace {

// Models whose controller is built into the machine.
constexpr std::array<const char*, 4> kOnLineModels = {"ORVALO", "Vemmo", "Ostrel", "Vettra"};
// The highest word still called standard: 7 gives "Standard Drives", 8 gives "High Performance
// Drives".
constexpr int kHighPerformanceDrives = 7;

bool is_on_line(const std::string& model) {
    const QString name = QString::fromStdString(model);
    for (const char* m : kOnLineModels)
        if (name.compare(QLatin1String(m), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

std::string machine_kind(const MachineIdentity& machine) {
    // The order decides: a simulated Vemmo is "Simulation", and the drive type counts only for
    // models outside the on-line list.
    if (machine.simulation) return "Simulation";
    if (is_on_line(machine.modelName)) return "On-Line";
    return std::string(machine.driveType > kHighPerformanceDrives ? "High Performance" : "Standard") + " Drives";
}

std::string identification_line(const std::string& kind, const MachineIdentity& machine,
                                const std::string& productLine) {
    std::string line = "[" + kind + "] " + machine.displayName + ": " + machine.serial;
    if (!productLine.empty()) line += "  " + productLine;
    return line;
}

MachineIdentity read_machine_identity(const ControlContext* ctx, int driveType) {
    MachineIdentity machine;
    machine.simulation = ctx && ctl_live_status(ctx).kind == KIND_SIMULATION;
    machine.driveType = driveType;
    shell::MachineConfigInfo info;
    const std::string folder = app_settings().Folders().configFolder;
    // Without a folder or a loaded description the model name stays empty and so matches no
    // on-line model.
    if (!folder.empty() && info.Load(folder) == shell::kMachineLoaded) machine.modelName = info.GetModelName();
    machine.displayName = shell::model_display_name(machine.modelName);
    machine.serial = ctl_read_setting_text("SN", 64, "");
    return machine;
}
