/*
 * Sends turret commands, timed by the motion queue, to a tool changer that has attached itself as
 * a port. A command is packed into a callback block's argument word, and the handler unpacks it at
 * each queue message. The send stage maps the code to a board command and passes it to the port;
 * the ready wait polls an input and then collects the changer's error. Failures end up in the
 * context's stop code. The port pointer is shared and not owned.
 */
#include "control/backends/nextmove/backend/nm_turret_commands.h"

#include <atomic>

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/nextmove/device/nm_spindle_xt.h"
#include "control/kernel/handler_support.h"
#include "control/kernel/kernel_services.h"

namespace nextmove {

namespace {

std::atomic<NmTurretPort*> g_port{nullptr};

constexpr int kTurretReadyBit = 193, kSpindleTurningBit = 113;
constexpr const char* kWaitTurretText = "Waiting for Tool Changer...";

// Code and argument travel in the callback's pointer-sized word.
void* pack(int32_t code, int32_t argument) {
    // The code takes the low byte and the argument the bits above: code 7 with argument 1 gives
    // 0x107. Going through uint32_t keeps the sign extension of a negative argument out of the
    // word.
    const uintptr_t word = (static_cast<uintptr_t>(static_cast<uint32_t>(argument)) << 8) | (code & 0xFF);
    return reinterpret_cast<void*>(word);
}
int32_t code_of(const QueueNode* node) {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(node->block->callback.argument) & 0xFF);
}
int32_t argument_of(const QueueNode* node) {
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node->block->callback.argument) >> 8));
}

int send(ControlContext* ctx, const QueueNode* node) {
    const int32_t code = code_of(node);
    const TurretCommand c = nm_turret_command_of(code, argument_of(node));
    NmTurretPort* port = g_port.load();
    // No board command belongs to this code: the step succeeds, but still clears an old error
    // mark.
    if (c.command == 0) {
        if (port) port->TakeError();
        return 0;
    }
    // A real command without a port fails, and the handler then stops with STOP_ATC_ERROR.
    if (!port) return -1;
    CNM* device = nm_device(ctx);
    // The turret may not clamp onto a turning spindle.
    if (code == TURRET_CLAMP && c.command == 19 && device && device->IsStatusBitSet(kSpindleTurningBit)) return -1;
    const int result = port->SendTurretCommand(c.command, c.argument, c.hasArgument);
    // Drops an error left by an earlier step, so the ready wait sees only errors raised after this
    // command was taken.
    if (result == 0) port->TakeError();
    return result;
}

}  // namespace

void nm_set_turret_port(NmTurretPort* port) { g_port = port; }
NmTurretPort* nm_turret_port() { return g_port.load(); }

TurretCommand nm_turret_command_of(int32_t code, int32_t argument) {
    switch (code) {
        case TURRET_GOTO_STATION: return {25, argument + 1, true};
        case TURRET_GOTO_STATION_B: return {26, argument + 1, true};
        case TURRET_CODE_3: return {27};
        case TURRET_CODE_4: return {28};
        case TURRET_CODE_5: return {14};
        case TURRET_CODE_6: return {29};
        // The argument picks the command number here and is not sent as a byte: 1 gives 19, 0
        // gives 18.
        case TURRET_CLAMP: return {argument != 0 ? 19 : 18};
        case TURRET_CODE_8: return {40};
        case TURRET_CODE_9: return {22};
        default: return {};
    }
}

CommandBlock* nm_new_turret_command(int32_t code, int32_t argument) {
    return block_new_callback(nm_turret_command, pack(code, argument));
}

int32_t nm_turret_command(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!ctx || !node || !node->block || ctx->kind != KIND_NEXTMOVE) return 1;
    const int32_t code = code_of(node);
    switch (message) {
        case HM_START:
            if (code == TURRET_WAIT_READY) handler_show_status(ctx, kernel_services().translate(kWaitTurretText));
            return 1;
        case HM_POLL: {
            if (code != TURRET_WAIT_READY) return 1;
            CNM* device = nm_device(ctx);
            if (!device || !device->IsStatusBitSet(kTurretReadyBit)) return 0;
            NmTurretPort* port = g_port.load();
            if (port && port->TakeError()) ctx->stopCode = STOP_ATC_ERROR;
            return 1;
        }
        case HM_STOP:
            node->handler = nullptr;
            if (code == TURRET_WAIT_READY) handler_show_status(ctx, "");
            return 1;
        case HM_QUEUED:
            // Codes 10 and up send nothing and so need no drain.
            if (code <= TURRET_CODE_9) node->flags |= NODE_DRAIN_BEFORE;
            return 1;
        case HM_SEND:
            if (code == TURRET_WAIT_READY) return 1;
            if (send(ctx, node) != 0) ctx->stopCode = STOP_ATC_ERROR;
            return 1;
        default: return 1;
    }
}

uint16_t nm_turret_station() {
    NmTurretPort* port = g_port.load();
    // Gives 0xFFFF with no port attached, so test for it before using the value as a station.
    return port ? port->CurrentStation() : 0xFFFF;
}

double nm_xt_holder_angle(CNM* device, int index) {
    const auto* spindle = device ? dynamic_cast<const CXTSpindle*>(device->Spindle()) : nullptr;
    return spindle ? spindle->HolderLockAngle(index) : 0.0;
}

}  // namespace nextmove
