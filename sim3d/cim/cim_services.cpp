/*
 * Connects the command interpreter, the node actions and the palette upkeep to the engine's shared
 * hooks. The load and clear hooks are wrapped rather than replaced: each wrapper calls the hook it
 * found and then does its own palette work.
 */
#include "sim3d/cim/cim_services.h"

#include <functional>
#include <string>

#include "sim3d/cim/cim_commands.h"
#include "sim3d/cim/cim_palettes.h"
#include "sim3d/cim/cim_processes.h"
#include "sim3d/cim/cim_state.h"
#include "sim3d/cim/cim_transfers.h"
#include "sim3d/cim/cim_weld.h"
#include "sim3d/line/cim_robots.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/scene_hooks.h"

namespace ko3d {
namespace {

using LoadHook = std::function<void(SimWindowContext&, const std::string&)>;
using ResetHook = std::function<void(SimWindowContext&)>;

// Conveyors loaded for a production line get their palette points after
// whatever loaded them.
struct SetupAfterLoad {
    LoadHook previous;
    void operator()(SimWindowContext& context, const std::string& file) const {
        if (previous) previous(context, file);
        // The mode is tested at each load, so the hook can be installed before the mode is set.
        if (engine().mode == kModeCimSimulation) SetupCimConveyors(context);
    }
};

struct ForgetPalettesAfter {
    ResetHook previous;
    void operator()(SimWindowContext& context) const {
        if (previous) previous(context);
        ForgetCimState(context);
    }
};

}  // namespace

void InstallCimServices() {
    engine().cimCommand = ProcessCimCommand;
    CimNodeActions& actions = cim_node_actions();
    // Unlike the tool actions below, these three overwrite whatever was set before.
    actions.grip = RunCimGrip;
    actions.place = RunCimPlace;
    actions.stepContinuousWeld = StepContinuousWeld;
    // The tool actions may come from the cell's devices; ours only fill a gap.
    if (!actions.takeTool) actions.takeTool = RunCimTakeTool;
    if (!actions.returnTool) actions.returnTool = RunCimReturnTool;
    SceneHooks& hooks = scene_hooks();
    // target gives null unless the hook already holds this very wrapper, so a second install does
    // not nest it and prepare the conveyors twice.
    if (!hooks.loadConveyers.target<SetupAfterLoad>()) hooks.loadConveyers = SetupAfterLoad{hooks.loadConveyers};
    if (!hooks.clearSceneLists.target<ForgetPalettesAfter>())
        hooks.clearSceneLists = ForgetPalettesAfter{hooks.clearSceneLists};
}

int StepCimPalettes(SimWindowContext& context) { return StepPalettes(context); }

}  // namespace ko3d
