/*
 * Connects the robot code to the engine. Command words of a cell window are passed to the joint,
 * gripper and axis handlers, and the scene hooks lead to the robot functions that register, place
 * and move things. A word not handled here goes on to the machines' handler, whose result is
 * returned unchanged.
 */
#include "sim3d/robots/robot_commands.h"

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/machines/cell_commands.h"
#include "sim3d/machines/digital_channels.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/robots/cell_axes.h"
#include "sim3d/robots/feeders.h"
#include "sim3d/robots/grasping.h"
#include "sim3d/robots/joint_commands.h"
#include "sim3d/robots/robot_replies.h"
#include "sim3d/robots/send_to_point.h"
#include "sim3d/robots/tool_to_point.h"

namespace ko3d {

int HandleRobotCellWord(SimWindowContext& context, const CommandArgs& c) {
    if (c.word == "JOINT" || c.word == "J") {
        // The array starts at zero, so entries beyond the command's own arguments stay 0.
        JointValues values{};
        std::copy(c.a.begin(), c.a.end(), values.begin());
        // The short form carries no values for the two further axes.
        if (c.word == "J") values[6] = values[7] = 0;
        return HandleJointCommand(context, c.n, values);
    }
    // A GRIPPER with another number of words is not refused here but falls through to the
    // machines' handler.
    if (c.word == "GRIPPER" && c.words == 3) return HandleGripperCommand(context, c.n, c.a[0]);
    if (c.word == "SETAXISTOZERO") return SetAxisToZero(context, c.n, c.a[0]);
    return HandleMachineCellWord(context, c);
}

void InstallRobotServices() {
    // This replaces the handler set before; the machines' words still work because
    // HandleRobotCellWord passes on what it does not know.
    engine().cellWord = HandleRobotCellWord;
    SetOutputActionOf(FeederActionOf);
    SceneHooks& hooks = scene_hooks();
    hooks.cellRobotCount = [](SimWindowContext& context) { return cell_state(context).robots.count; };
    // A loaded cell's robots and machines also take their controller slots.
    hooks.registerCellRobot = [](SimWindowContext& context, RwClump clump) { RegisterCellObject(context, clump); };
    // The string the hook receives is not used; the axes are read through the context.
    hooks.readRobotAxes = [](SimWindowContext& context, const std::string&) { ReadAxesFromINI(context); };
    hooks.placeLoadedPart = [](SimWindowContext& context, RwClump clump) { ReleaseLoadedPart(clump, context); };
    hooks.sendReinit = SendReinit;
    hooks.sendRobot = [](SimWindowContext& context, CameraView& view, int mode, int x, int y) {
        SendRobotToolToPoint(context, view, mode, x, y);
    };
    hooks.sendTool = [](SimWindowContext& context, CameraView& view, int mode, int x, int y) {
        return static_cast<int>(SendMachineToolToPoint(context, view, mode, x, y));
    };
}

}  // namespace ko3d
