/*
 * Connects the production line to the engine through the shared scene hooks and answers its two
 * speed commands. Installing fills the loading hooks and wraps the reset hook, so a scene reset
 * also empties the robot table.
 */
#include "sim3d/line/line_services.h"

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/line/cim_file.h"
#include "sim3d/line/cim_robots.h"
#include "sim3d/line/cim_speed.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

using ResetHook = std::function<void(SimWindowContext&)>;

// The scene's reset empties the robot table after what other parts clear.
struct ClearRobotsAfter {
    ResetHook previous;
    void operator()(SimWindowContext& context) const {
        if (previous) previous(context);
        ClearLineRobots(context);
    }
};

}  // namespace

void InstallLineServices() {
    SceneHooks& hooks = scene_hooks();
    hooks.loadCimFile = LoadCimFile;
    hooks.lineRobotCount = [](SimWindowContext& context) { return line_state(context).robots.count; };
    hooks.registerLineRobot = [](SimWindowContext& context, RwClump robot) {
        // A clump without an object record is passed over.
        if (const koObjectData* record = ObjectRecord(robot)) RegisterCimRobot(context, robot, *record);
    };
    // The named type lets target recognise a wrapper already in place, so a repeated install does
    // not nest another.
    if (!hooks.clearSceneLists.target<ClearRobotsAfter>()) hooks.clearSceneLists = ClearRobotsAfter{hooks.clearSceneLists};
}

int HandleLineWord(SimWindowContext& context, const CommandArgs& c) {
    // In other modes even the speed words give -1, as unknown words do.
    if (engine().mode != kModeCimSimulation) return -1;
    if (c.word == "SETSPEED") return CimSetSpeed(context, c.n, c.a[0]);
    if (c.word == "GETSPEED") return CimGetSpeed(context, c.n);
    return -1;
}

}  // namespace ko3d
