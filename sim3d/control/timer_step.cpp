/*
 * Advances the simulation by one timer tick. Each message is counted first; if the guards let it
 * pass, the stage for the current mode runs, then welding or the demonstration script, and the
 * steps report through one flag whether a single redraw is due. The optional steps come from the
 * hook table and are skipped when not installed.
 */
#include "sim3d/control/timer_step.h"

#include "sim3d/control/sim_hooks.h"
#include "sim3d/control/sim_timer.h"
#include "sim3d/engine/command_queue.h"
#include "sim3d/engine/command_words.h"
#include "sim3d/engine/engine_state.h"

namespace ko3d {
namespace {

template <class Hook>
bool changed(const Hook& hook, SimWindowContext& context) {
    return hook && hook(context);
}

bool step_mode(SimWindowContext& context, int mode) {
    const SimHooks& hooks = sim_hooks();
    if (mode == kModeCellSimulation) return changed(hooks.stepTimeline, context);
    if (mode != kModeCimSimulation) return false;
    bool redraw = DrainCommandQueue(context) != 0;
    // The hook stands left of ||, so it runs even when redraw is already true.
    redraw = changed(hooks.stepPalettes, context) || redraw;
    redraw = changed(hooks.stepProductionDevices, context) || redraw;
    return redraw;
}

}  // namespace

void SimTimerStep(SimWindowContext* context, int timerId) {
    EngineState& state = engine();
    ++state.tickCounter;
    if (!context || context->busy) return;
    if (!context->active || timerId != kSimTimerId || !state.timedStepOn) return;
    // Held through the hooks and the redraw: a timer message handled meanwhile is counted but goes
    // no further.
    context->busy = 1;
    const SimHooks& hooks = sim_hooks();
    bool redraw = step_mode(*context, state.mode);
    const bool fifthTick = state.tickCounter % 5 == 0;
    if (fifthTick && changed(hooks.weldingRuns, *context) && hooks.animateWelding) {
        hooks.animateWelding(*context);
        redraw = true;
    }
    if (!fifthTick && hooks.demoScriptOpen && hooks.demoScriptOpen() && hooks.stepDemoScript) {
        hooks.stepDemoScript(*context);
    }
    if (redraw) RenderAllViews(*context);
    context->busy = 0;
}

void EnableSimTimer(int timerId, bool on) {
    if (timerId == kSimTimerId) engine().timedStepOn = on;
}

}  // namespace ko3d
