/*
 * Decides while a machine is built whether a robot drives it, and which vise or chuck a
 * stand-alone one has, from the scene's profile file and the window mode.
 * ChooseMachineConfiguration stores its findings in one process-wide MachineFlags.
 * RobotDrivenMachine stays set for later machines, so a result can depend on what was built
 * before, until ResetMachineFlags runs.
 */
#include "sim3d/machines/machine_models.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/profile/profile.h"

namespace ko3d {
namespace {

std::string scene_text(SimWindowContext& context, const char* section, const char* key) {
    if (context.sceneFile.empty()) return {};
    return platform::get_private_profile_string(section, key, "", context.sceneFile);
}

int scene_int(SimWindowContext& context, const char* section, const char* key, int fallback) {
    if (context.sceneFile.empty()) return fallback;
    return platform::get_private_profile_int(section, key, fallback, context.sceneFile);
}

}  // namespace

bool SceneNamesRobotController(SimWindowContext& context) {
    std::string robot = scene_text(context, "Axes1", "Robot");
    // The compare ignores case, and the unsigned char parameter keeps toupper defined for bytes
    // above 127.
    std::transform(robot.begin(), robot.end(), robot.begin(), [](unsigned char c) { return std::toupper(c); });
    return robot == "ROBOT1";
}

namespace {

// General's pair when both are given, else the Axes1 pair (0 when absent).
void read_vise(SimWindowContext& context, const char* typeKey, const char* accessoryKey, bool general) {
    MachineFlags& flags = machine_flags();
    if (general) {
        const int kind = scene_int(context, "General", typeKey, -1);
        const int accessory = scene_int(context, "General", accessoryKey, -1);
        // -1 marks a missing key, and the pairs are never mixed: ChuckType=2 without ChuckACC
        // takes both values from Axes1.
        if (kind != -1 && accessory != -1) {
            flags.ViseKind = kind;
            flags.ViseAccessory = accessory;
            return;
        }
    }
    flags.ViseKind = scene_int(context, "Axes1", "ViseType", 0);
    flags.ViseAccessory = scene_int(context, "Axes1", "ViseACC", 0);
}

bool mode_of_robots(int mode) { return mode == kModeTovrana || mode == kModeCimSimulation; }

}  // namespace

MachineFlags& machine_flags() {
    static MachineFlags flags;
    return flags;
}

void ResetMachineFlags() { machine_flags() = {}; }

bool ChooseMachineConfiguration(SimWindowContext& context, std::string_view type, int mode) {
    MachineFlags& flags = machine_flags();
    if (type == "QXT" || type == "3000VDK") {
        if (SceneNamesRobotController(context)) {
            flags.RobotDrivenMachine = 1;
            return true;
        }
        // An earlier robot-driven machine or a robot mode settles it without reading the chuck, so
        // the vise values keep their last contents.
        if (flags.RobotDrivenMachine == 1 || mode_of_robots(mode)) return true;
        read_vise(context, "ChuckType", "ChuckACC", true);
        return false;
    }
    if (type == "QXM" || type == "1000VDR" || type == "PELLION" || type == "SVDR") {
        // Outside these two modes the scene is not consulted, and only the flag and the mode
        // decide.
        if (mode == kModeKelvast || mode == kModeCellSimulation) {
            if (SceneNamesRobotController(context)) {
                flags.RobotDrivenMachine = 1;
            } else {
                read_vise(context, "ViseType", "ViseACC", type == "QXM" || type == "1000VDR");
            }
        }
        return flags.RobotDrivenMachine == 1 || mode_of_robots(mode);
    }
    if (type == "TARKROUTER") return mode_of_robots(mode);
    return false;
}

}  // namespace ko3d
