/*
 * Carries the serial turret's tool-change steps through the motion queue as callback nodes. One
 * word holds a step's code and argument, and the queue hands the handler a message at each stage.
 * The send stage turns the code into a board command, while the wait step holds the queue until
 * the board reports ready. Errors reach the program through the context's stop code. Installing
 * registers the handler for tool changes and a hook that builds the same steps for homing.
 */
#include "control/backends/nextmove/backend/nm_turret.h"

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/nextmove/backend/nm_reference.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/queue_node.h"
#include "control/tooling/atc_tool_change.h"
#include "control/tooling/atc_xt.h"
#include "control/tooling/atc_xt_steps.h"

namespace nextmove {

namespace {

constexpr int kTurretReady = 193;
constexpr const char* kWaitingText = "Waiting for Tool Changer...";

// Null when no changer is attached or it is of another type; callers then skip the board.
CAtcXT* turret_of(ControlContext* ctx) { return ctx ? dynamic_cast<CAtcXT*>(ctx->toolChanger) : nullptr; }

// The board command of a turret step: 0 sent, else the changer's error
// code (-1 the drawbar refused while the spindle turns).
int send(CAtcXT* turret, uint32_t code, uint32_t argument) {
    switch (code) {
    // Stations count from 0 in the step and from 1 on the board, so argument 4 goes out as 5.
    case XT_STEP_TO_STATION: return turret->SendStationByte(25, static_cast<int>(argument + 1));
    case XT_STEP_GO_TO_STATION: return turret->SendStationByte(26, static_cast<int>(argument + 1));
    case XT_STEP_TAKE_TOOL: return turret->SendSimple(27);
    case XT_STEP_PUSH_TOOL: return turret->SendSimple(28);
    case XT_STEP_CHANGER_IN: return turret->SendSimple(14);
    case XT_STEP_FORK_DOWN: return turret->SendSimple(29);
    case XT_STEP_DRAWBAR: return argument ? turret->UnclampDrawbar() : turret->ClampDrawbar();
    case XT_STEP_PULL_TOOL: return turret->SendSimple(40);
    case XT_STEP_SET_HOME: return turret->SendSimple(22);
    default: return 0;
    }
}

}  // namespace

int32_t nm_turret_command(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return 1;
    ControlContext* ctx = context_arg(first);
    if (!ctx || ctx->kind != KIND_NEXTMOVE) return 1;
    QueueNode* node = node_arg(second);
    const uint32_t value = atc_step_value_of(second);
    // A value of 0x70001 splits into code 7 and argument 1.
    const uint32_t code = value >> 16, argument = value & 0xffff;
    CAtcXT* turret = turret_of(ctx);
    switch (message) {
    case HM_START:
        if (code == XT_STEP_WAIT) handler_show_status(ctx, kernel_services().translate(kWaitingText));
        return 1;
    case HM_POLL: {
        if (code != XT_STEP_WAIT) return 1;
        CNM* device = nm_device(ctx);
        // A missing device counts as not ready, so the wait goes on instead of letting the tool
        // change proceed.
        if (!device || !device->IsStatusBitSet(kTurretReady)) return 0;
        if (turret && turret->ExchangePendingFault(0)) ctx->stopCode = STOP_ATC_ERROR;
        return 1;
    }
    case HM_STOP:
        node->handler = nullptr;
        if (code == XT_STEP_WAIT) handler_show_status(ctx, "");
        return 1;
    case HM_QUEUED:
        // A step added above XT_STEP_SET_HOME would miss the drain flag unless this limit moves
        // with it.
        if (code <= XT_STEP_SET_HOME) node->flags |= NODE_DRAIN_BEFORE;
        return 1;
    case HM_SEND: {
        if (code == XT_STEP_WAIT) return 1;
        const int result = turret ? send(turret, code, argument) : 0;
        // A sent command drops any fault still pending from before, so the wait step that follows
        // reports only faults raised since.
        if (result != 0)
            ctx->stopCode = STOP_ATC_ERROR;
        else if (turret)
            turret->ExchangePendingFault(0);
        return 1;
    }
    default: return 1;
    }
}

int nm_turret_station(ControlContext* ctx) {
    CAtcXT* turret = turret_of(ctx);
    return turret ? (turret->GetCurrentStation() & 0xffff) : 0;
}

void nm_install_turret_commands() {
    atc_xt_set_turret_handler(nm_turret_command);
    nm_set_reference_turret_hook([](ExecEngine* engine, int32_t code, int32_t value) -> CommandBlock* {
        CAtcXT* turret = turret_of(engine ? engine->ctx : nullptr);
        // Returning no block leaves homing without a turret step when the turret is absent or
        // inactive.
        if (!turret || !turret->active) return nullptr;
        return atc_callback(nm_turret_command,
                            atc_step_value(static_cast<uint32_t>(code), static_cast<uint32_t>(value)));
    });
}

}  // namespace nextmove
