/*
 * Decides what holds a pause, words it for the operator, and carries the axes' position into the
 * program. pause_blocking_state condenses interlocks and limit mask into bits, which
 * pause_block_text turns into lines; pause_take_program_position updates parser and interpreter
 * from the machine.
 */
#include "control/panels/run_bar/pause_check.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/parse/parse_context.h"
#include "control/kernel/core/kernel_services.h"

namespace {

constexpr const char* kEstopText = "Unable to continue until the E-Stop is released.";
constexpr const char* kDoorText = "Unable to continue until the Shield is closed.";
constexpr const char* kHint = "Press F5 to Continue";

std::string tr(const char* text) {
    const auto& translate = kernel_services().translate;
    return translate ? translate(text) : std::string(text);
}

Point4 machine_position(ControlContext* ctx) {
    Point4 machine{};
    // Axes beyond axisCount read 0, so all four values are defined.
    for (int i = 0; i < 4; ++i) machine[i] = i < ctx->axisCount ? ctx->axes[i].position : 0.0;
    return machine;
}

}  // namespace

int pause_blocking_state(const ControlContext* ctx) {
    const uint32_t interlocks = ctx->interlocks.load();
    int blocking = 0;
    // The override lifts the door bit only. Interlocks 0x3 without override and with no limit
    // tripped give BLOCK_DOOR | BLOCK_ESTOP, 3.
    if ((interlocks & 0x2) && !(ctx->state.load() & STATE_INTERLOCK1_OVERRIDE)) blocking |= BLOCK_DOOR;
    if (interlocks & 0x1) blocking |= BLOCK_ESTOP;
    if (ctx->limitMask.load() != 0) blocking |= BLOCK_LIMIT;
    return blocking;
}

bool pause_survives_stop_code(int stopCode) {
    return stopCode == STOP_NONE || stopCode == STOP_ESTOP || stopCode == STOP_SOFT_LIMIT ||
           stopCode == STOP_SHIELD_OPEN;
}

std::string pause_block_text(int blocking) {
    std::string text;
    if (blocking & BLOCK_ESTOP) text = tr(kEstopText);
    if (blocking & BLOCK_DOOR) text += (text.empty() ? "" : "\n") + tr(kDoorText);
    return text;
}

std::string pause_text_with_hint(const std::string& text) {
    const bool newLine = !text.empty() && text.front() == '\n';
    // "Paused" becomes "Paused - Press F5 to Continue"; a text starting with a line break gets the
    // hint on its own line.
    return text + (newLine ? "\n" : " - ") + tr(kHint);
}

void pause_take_program_position(ControlContext* ctx) {
    // When the update fails or there is no engine, parser and interpreter keep their old values.
    if (!ctl_update_positions(ctx) || !ctx->engine) return;
    const Point4 machine = machine_position(ctx);
    if (ParseContext* parse = ctx->engine->parse) {
        const double scale = ctx->metric ? 25.4 : 1.0;
        // Shift first, then scale: position 2.0 with shift 0.5 gives 1.5, or 38.1 when metric. The
        // interpreter below gets the position unshifted and unscaled.
        for (int i = 0; i < 4; ++i) parse->vValues[i] = (machine[i] - ctx->positionShift[i]) * scale;
    }
    if (ctx->engine->interp) interp_set_machine_position(ctx->engine->interp, machine);
    ctx->lastCommandType = 0;
}
