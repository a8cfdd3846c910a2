#include "sim3d/welding/weld_services.h"

#include <cstdio>

#include "sim3d/cell/cell_services.h"
#include "sim3d/cell/channel_bindings.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/robots/robot_equipment_hooks.h"
#include "sim3d/robots/robot_parts.h"
#include "sim3d/welding/weld_equipment.h"
#include "sim3d/welding/weld_jigs.h"
#include "sim3d/welding/weld_process.h"
#include "sim3d/welding/weld_targets.h"

namespace ko3d {
namespace {

// After a move of the robot holding the gun: the hose follows the gun.
void gun_moved(SimWindowContext& context, RobotEntry&) { UpdateWeldHose(context); }

// After a move of any robot: the torch and the work may have parted or
// come closer, so a running process lays the next bead or ends.
void joint_moved(SimWindowContext& context, RobotEntry&) {
    if (WeldingRuns(context) && !WeldStep(context)) StopWelding(context, 1);
}

// The gun as the robot's impact test probes it: torch tip up to the body
// point, and the body's probe slots, with the hose out of the way.
bool gun_parts(SimWindowContext& context, WeldGunParts& out) {
    const WeldEquipment& e = weld_state(context).equipment;
    if (!e.gun || !e.gunTip || !e.gunBody) return false;
    out.gun = e.gun;
    RwGetClumpOrigin(e.gunTip, &out.tip);
    RwGetClumpOrigin(e.gunBody, &out.body);
    out.hose = e.hoseVertical;
    return true;
}

void install_robot_hooks() {
    RobotEquipmentHooks& hooks = robot_equipment_hooks();
    hooks.takeWeldGun = TakeWeldGun;
    hooks.returnWeldGun = ReturnWeldGun;
    hooks.gunMoved = gun_moved;
    hooks.jointMoved = joint_moved;
    hooks.weldGunParts = gun_parts;
    hooks.placeOnJig = PlacePartInWeldJig;
    hooks.weldTarget = WeldTargetOfClick;
    hooks.xyFirstAxis = XyTableFirstAxis;
    hooks.xySecondAxis = XyTableSecondAxis;
    hooks.slideAxis = XyTableSlideAxis;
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
    install_robot_hooks();
    SceneHooks& hooks = scene_hooks();
    hooks.setupWeldCell = [](SimWindowContext& context) { SetupWeldingCell(context); };
    hooks.freeSceneDevices = [](SimWindowContext& context) {
        FreeWeldNodes(context);
        ResetRobotTasks(context);
    };
    hooks.selectWeldBead = SelectWeldBead;
}

}  // namespace ko3d
