#include "sim3d/welding/weld_services.h"

#include <cstdio>

#include "sim3d/cell/cell_services.h"
#include "sim3d/cell/channel_bindings.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/robots/cell_axes.h"
#include "sim3d/robots/grasping.h"
#include "sim3d/robots/robot_parts.h"
#include "sim3d/welding/weld_equipment.h"
#include "sim3d/welding/weld_jigs.h"
#include "sim3d/welding/weld_process.h"

namespace ko3d {
namespace {

// After a robot move: the hose follows the gun, and a running process
// lays the next bead or ends.
void after_joint(SimWindowContext& context) {
    const RobotEntry* robot = EntryOfSlot(context, 1);
    if (robot && robot->weldGun) UpdateWeldHose(context);
    if (WeldingRuns(context) && !WeldStep(context)) StopWelding(context, 1);
}

}  // namespace

int HandleWeldingWord(SimWindowContext& context, const CommandArgs& c) {
    if (c.word == "STARTMOTIONA") {
        int n = 0;
        float speed = 0;
        if (std::sscanf(c.line.c_str(), "%*s %d %f", &n, &speed) < 2) speed = 0;
        SetTorchTravelSpeed(context, speed);
        return 1;
    }
    if (c.word == "ENDMOTIONA") {
        SetTorchTravelSpeed(context, 0);
        return 1;
    }
    return HandleCellIoWord(context, c);
}

void InstallWeldingServices() {
    InstallCellServices();
    engine().cellWord = HandleWeldingWord;
    SetWeldingSwitch(SwitchWeldingProcess);
    SetAfterJointHook(after_joint);
    weld_cell_hooks().take = TakeWeldGun;
    weld_cell_hooks().giveBack = ReturnWeldGun;
    weld_cell_hooks().seatInJig = PlacePartInWeldJig;
    equipment_axis_actions() = {XyTableFirstAxis, XyTableSecondAxis, XyTableSlideAxis};
    SceneHooks& hooks = scene_hooks();
    hooks.setupWeldCell = [](SimWindowContext& context) { SetupWeldingCell(context); };
    hooks.freeSceneDevices = [](SimWindowContext& context) {
        FreeWeldNodes(context);
        ResetRobotTasks(context);
    };
    hooks.selectWeldBead = SelectWeldBead;
}

}  // namespace ko3d
