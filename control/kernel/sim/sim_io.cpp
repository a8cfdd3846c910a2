// The simulation's inputs, outputs, limit switches, feed hold and spindle.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/machine_view.h"
#include "control/kernel/core/settings_service.h"
#include "control/kernel/sim/sim_backend.h"
#include "control/kernel/sim/sim_clock.h"
#include "platform/files/files.h"

namespace {
// With four axes the per-axis inputs fill 96 to 99 and 104 to 107, right below the two summary
// inputs at 108 and 109.
constexpr int NEG_LIMIT_INPUT = 96;   // + axis index
constexpr int POS_LIMIT_INPUT = 104;  // + axis index
constexpr int ANY_POS_LIMIT_INPUT = 108;
constexpr int ANY_NEG_LIMIT_INPUT = 109;
constexpr int ALWAYS_ON_INPUT = 511;
constexpr int VIEW_OUTPUT = 101;
constexpr const char* kFeedholdAtLine = "Feedhold at Line ";
constexpr const char* kSimulationInfo = "Simulation Control\r\nAxes: 3\r\nATC: Disabled";
}  // namespace

int sim_read_inputs(ControlContext* ctx) {
    // Only the two lowest bits follow inputs 0 and 1; the rest are kept. Interlocks of 11 with
    // input 0 on and input 1 off become 9.
    uint32_t interlocks = ctx->interlocks & ~3u;
    if (ctx->inputs.Test(0)) interlocks |= 1;
    if (ctx->inputs.Test(1)) interlocks |= 2;
    ctx->interlocks = interlocks;
    ctx->inputs.Set(ALWAYS_ON_INPUT, true);
    return 1;
}

int sim_poll_status(ControlContext* ctx) {
    {
        std::lock_guard lock(ctl_position_lock());
        for (int i = 0; i < ctx->axisCount && i < 4; ++i) {
            const AxisState& axis = ctx->axes[i];
            // The comparisons are strict, so an axis standing exactly on its soft limit does not
            // trip it. This is why sim_update_positions must not let a move overshoot its target.
            ctx->inputs.Set(NEG_LIMIT_INPUT + i, axis.position < axis.softLimitNeg);
            ctx->inputs.Set(POS_LIMIT_INPUT + i, axis.position > axis.softLimitPos);
        }
    }
    sim_read_inputs(ctx);
    // Must follow the loop above, because it builds the limit masks from the inputs just set
    // there.
    sim_read_limits(ctx);
    return 1;
}

int sim_read_limits(ControlContext* ctx) {
    if (ctx->axisCount == 0) return 0;
    bool anyPositive = false, anyNegative = false;
    // The masks start from their present values and only gain bits here, so a tripped axis stays
    // marked after it has moved back. The summary inputs are worked out afresh on each call.
    uint8_t limited = ctx->limitMask, negative = ctx->negLimitMask;
    for (int i = 0; i < 3; ++i) {
        const bool neg = ctx->inputs.Test(NEG_LIMIT_INPUT + i);
        const bool pos = ctx->inputs.Test(POS_LIMIT_INPUT + i);
        anyNegative = anyNegative || neg;
        anyPositive = anyPositive || pos;
        // Input 97 marks the second axis in both masks (value 2), while input 105 marks it in
        // limitMask only, which is how the direction can be told.
        if (neg || pos) limited |= static_cast<uint8_t>(1u << i);
        if (neg) negative |= static_cast<uint8_t>(1u << i);
    }
    ctx->inputs.Set(ANY_POS_LIMIT_INPUT, anyPositive);
    ctx->inputs.Set(ANY_NEG_LIMIT_INPUT, anyNegative);
    ctx->limitMask = limited;
    ctx->negLimitMask = negative;
    return 1;
}

int sim_set_output(ControlContext* ctx, int n, int on) {
    ctx->outputs.Set(n, on != 0);
    ctx->outputsChanged = 1;
    if (n == VIEW_OUTPUT) {
        MachineView* view = machine_view();
        if (view && view->IsWindowAlive()) view->OnOutput101(on != 0);
    }
    return 1;
}

int sim_outputs_off(ControlContext* ctx) {
    // Only the outputs listed in resetOutputs go off; the others keep their state.
    ctx->outputs.Remove(ctx->resetOutputs);
    ctx->outputsChanged = 1;
    return 1;
}

int sim_feed_hold(ControlContext* ctx) {
    // Without the hold button flag the hold goes to the queue service, and the current move is not
    // stopped here.
    if (!ctx->HasRunFlags(RUN_HOLD_BUTTON)) return kernel_services().queueHold(ctx);
    ctl_set_run_flags(ctx, RUN_HOLD_ACTIVE, 1);
    // run_step asks for a feed hold whenever it finds this flag set, so it is cleared to keep one
    // request from being served again.
    ctl_set_run_flags(ctx, RUN_FEEDHOLD_REQUEST, 0);
    // The result is ignored on purpose of the pause below: it applies whether or not a move was
    // under way.
    sim_hold_current_move(ctx);
    const std::string text = kernel_services().translate(kFeedholdAtLine) + std::to_string(ctx->line + 1);
    kernel_services().pause(ctx, text);
    return 1;
}

void sim_set_feed_override(ControlContext*, double factor) {
    // Adding 0.5 rounds to the nearest percent; a factor of 0.29 times 100 falls just below 29 and
    // would otherwise be cut to 28.
    sim_set_feed_percent(static_cast<int>(factor * 100 + 0.5));
}

int sim_set_jog_override(ControlContext* ctx, double factor) {
    if (!ctx->HasRunFlags(RUN_JOG_MODE)) return 1;
    sim_clock_set_jog_percent(static_cast<int>(factor * 100 + 0.5));
    // Storing the jog percentage does not change the clock's rate, so the unchanged feed
    // percentage is set again to recompute it.
    sim_set_feed_percent(sim_clock_feed_percent());
    return 1;
}

int sim_spindle_state(ControlContext* ctx, int* oriented, double* speed) {
    *oriented = 0;
    *speed = 0;
    if (!ctl_output_is_on(ctx, 0)) return 0;
    // An oriented spindle reports a speed of 0, although its output is on.
    if (ctx->spindleMode != 0) {
        *oriented = 1;
        return 1;
    }
    *speed = std::trunc(ctx->spindleSpeed);
    // Output 8 turns the sign: a speed of 1200.7 is first cut to 1200 and then reported as -1200.
    if (ctl_output_is_on(ctx, 8)) *speed = -*speed;
    return 1;
}

void sim_show_info(ControlContext* ctx) {
    KernelServices& services = kernel_services();
    services.showControllerInfo(services.translate(kSimulationInfo) + "\r\nDiag: " + ctl_spindle_diag_code(ctx));
}

int sim_ctl_create_atc(ControlContext* ctx) {
    const std::string type = app_settings().GetSettingString("ATCType", "");
    // Kinds only a controller can drive ("12Tool-SC") are not the simulation's.
    const auto& known = atc_known_type_names();
    const bool simulated = std::any_of(known.begin(), known.end(),
                                       [&](const std::string& name) { return platform::equals_nocase(name, type); });
    std::unique_ptr<CATC> changer = simulated ? atc_create_by_type(type) : nullptr;
    const bool made = changer != nullptr;
    if (made) {
        // The old changer is deleted only once a new one exists, so an unsuitable type leaves it
        // in place. The context owns the new one through a raw pointer, hence the release.
        delete ctx->toolChanger;
        ctx->toolChanger = changer.release();
    }
    KernelServices& services = kernel_services();
    // An action is registered in either case, so a return of 0 means that tools are changed by
    // hand.
    ctl_add_action(ctx, 1, 9, made ? services.atcToolChangeAction : services.toolChangeManualAction);
    return made ? 1 : 0;
}
