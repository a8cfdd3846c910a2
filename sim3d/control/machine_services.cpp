/*
 * Connects the robots, the cell, the machines and the welding to the timer and the scene loader
 * through three hook tables. The services are installed first, then the hooks that lead to them.
 * Objects created at run time reach the same RegisterCellObject call as those a scene file loads.
 */
#include "sim3d/control/machine_services.h"

#include "sim3d/control/sim_hooks.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/machines/cell_commands.h"
#include "sim3d/machines/task_timeline.h"
#include "sim3d/cell/cell_services.h"
#include "sim3d/welding/weld_process.h"
#include "sim3d/welding/weld_services.h"
#include "sim3d/robots/robot_commands.h"

namespace ko3d {

void InstallMachineHooks() {
    InstallMachineServices();
    InstallRobotServices();
    InstallCellServices();
    InstallWeldingServices();
    SimHooks& hooks = sim_hooks();
    // A timeline step installed earlier stays, whereas the two welding hooks below are
    // overwritten.
    if (!hooks.stepTimeline) hooks.stepTimeline = StepTaskTimeline;
    hooks.weldingRuns = WeldingRuns;
    hooks.animateWelding = WeldTimerTick;
    // Machines a cell file loads take their controller slots as created ones
    // do, so that CNCSETPOS and the digital channels find them.
    SceneHooks& scene = scene_hooks();
    if (!scene.registerCellRobot)
        scene.registerCellRobot = [](SimWindowContext& context, RwClump clump) { RegisterCellObject(context, clump); };
    TimelineHooks& timeline = timeline_hooks();
    // The hook is looked up at each call, so it may be installed or replaced later; while it is
    // empty the answer is false.
    timeline.demoScriptRuns = [] { return sim_hooks().demoScriptOpen && sim_hooks().demoScriptOpen(); };
    timeline.weldingRuns = [](SimWindowContext& context) {
        return sim_hooks().weldingRuns && sim_hooks().weldingRuns(context);
    };
}

void RegisterCreatedObject(SimWindowContext& context, int internalId) {
    // Outside a cell simulation nothing is registered, and an id that finds no object is passed
    // over.
    if (engine().mode != kModeCellSimulation) return;
    if (const RwClump clump = FindObjectByIntID(context, internalId)) RegisterCellObject(context, clump);
}

}  // namespace ko3d
