// A pause that let the operator jog: the program goes on from where the
// machine stands, so the parser's and the interpreter's current points are
// set to it.

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/parse/parse_context.h"

bool ctl_paused_by_jogging_pause(const ControlContext* ctx) {
    const QueueNode* node = ctx->current;
    return node && node->block && node->block->type == CMD_PAUSE && node->block->intValue != 0;
}

void ctl_take_program_position(ControlContext* ctx) {
    if (!ctl_update_positions(ctx) || !ctx->engine) return;
    Point4 machine{};
    for (int i = 0; i < 4; ++i) machine[i] = i < ctx->axisCount ? ctx->axes[i].position : 0.0;
    if (ParseContext* parse = ctx->engine->parse) {
        const double scale = ctx->metric ? 25.4 : 1.0;
        for (int i = 0; i < 4; ++i) parse->vValues[i] = (machine[i] - ctx->positionShift[i]) * scale;
    }
    if (ctx->engine->interp) interp_set_machine_position(ctx->engine->interp, machine);
    ctx->lastCommandType = 0;
}
