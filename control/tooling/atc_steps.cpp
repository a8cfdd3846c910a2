// The hardware steps of a tool change, run as callback blocks: waits for
// air and for the spindle to stop, station and drawbar moves, sensor
// checks, the station at the spindle, sleeps and the reference-tool wizard.
#include <cstdint>
#include <string>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/core/node_list.h"
#include "control/kernel/core/stop_codes.h"
#include "control/tooling/atc4_station.h"
#include "control/tooling/atc_context.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/atc_table.h"
#include "control/tooling/atc_texts.h"
#include "control/tooling/atc_tool_change.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace {

constexpr uint32_t kCollectCheckLogBit = 0x2;  // "Flags2" bit 1: a failed collet check is only logged
constexpr uint32_t kInPositionSettle = 50;     // ms before the tool-in-position sensor is read

// Null unless the changer is a four-station rack, so rack-specific steps pass over the other
// kinds.
CAtc4Station* rack_of(ControlContext* ctx) { return dynamic_cast<CAtc4Station*>(ctl_tool_changer(ctx)); }

int32_t done(void* second) { return atc_step_done(second); }
int32_t common_answer(void* second, int32_t message) { return atc_step_common_answer(second, message); }
uint32_t value_of(void* second) { return atc_step_value_of(second); }

// The tick at which an air wait began, kept in the queue node itself so that the start and stop
// messages of one step share it.
uint32_t& wait_start(void* second) { return node_arg(second)->handlerWork[0]; }

// A long low-air wait pauses the run once the air is back; the wait is
// queued again in front so the pressure is checked before the step goes on.
void requeue_and_pause(ControlContext* ctx, QueueNode* node) {
    // Without a node or a copied block the wait is not repeated, but the pause below still
    // happens. A node whose block could not be copied is handed back here.
    QueueNode* again = node_alloc();
    CommandBlock* copy = again ? block_copy(node->block) : nullptr;
    if (copy) {
        // The copied links still name the neighbours of the original block, to which the copy does
        // not belong.
        copy->next = copy->prev = nullptr;
        again->block = copy;
        again->handler = atc_step_wait_air;
        again->flags = node->flags;
        node_list_push_front(ctx->sent, again);
        // Keeps the count in step with the node just put into the sent list.
        ++ctx->nodesSent;
    } else if (again) {
        ctl_free_node(ctx, again);
    }
    kernel_services().pause(ctx, atc_text(IDS_ATC_AIR_RESTORED));
}

// The kinds with a "Pause LowPress" setting pause the run after a long wait.
bool pauses_after_low_air(CATC* changer, uint32_t waited) {
    // The limit itself counts as long: with a delay of 3000 ms, a wait of 2999 goes on without a
    // pause and one of 3000 pauses.
    if (auto* rack = dynamic_cast<CAtc4Station*>(changer))
        return rack->cfg.pauseLowPress && waited >= rack->cfg.delayPressure;
    // A negative delay turns the pause off. It is tested before the cast, which would otherwise
    // make a very large limit of it.
    if (auto* table = dynamic_cast<CAtcTable*>(changer))
        return table->pauseLowPress && table->delayPressure >= 0 &&
               waited >= static_cast<uint32_t>(table->delayPressure);
    return false;
}

// Compares the collet with what the sequence expects at this point. A mismatch is logged when the
// option bit is set; otherwise the operator is told and the run pauses.
void collet_check(ControlContext* ctx, CATC* changer, int mustBeEmpty) {
    const int state = changer->GetColletState();
    if (state == COLLET_NO_SENSOR) return;
    // The two directions differ: a collet that must be empty fails on every state but
    // COLLET_EMPTY, whereas one that must hold a tool fails on COLLET_EMPTY alone.
    const bool failed = mustBeEmpty ? state != COLLET_EMPTY : state == COLLET_EMPTY;
    if (!failed) return;
    if (ctx->optionFlags & kCollectCheckLogBit) {
        platform::log_printf<const char*>(platform::LOG_DEBUG, "Collet Check failed (should have been %s)",
                                          mustBeEmpty ? "Empty" : "Full");
        return;
    }
    handler_show_status(ctx, atc_text(mustBeEmpty ? IDS_ATC_TOOL_DETECTED : IDS_ATC_NO_TOOL_DETECTED));
    kernel_services().pause(ctx, "");
}

}  // namespace

// Reads back the number that atc_callback stored in the block's argument pointer. The pointer is a
// plain value here and must not be dereferenced or freed.
uint32_t atc_step_value_of(void* second) {
    const QueueNode* node = node_arg(second);
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node->block->callback.argument));
}

// Clearing the handler marks the step as finished, so a step that ends in its start message needs
// no poll or stop. The returned 1 lets callers finish and answer in one statement.
int32_t atc_step_done(void* second) {
    node_arg(second)->handler = nullptr;
    return 1;
}

// Answers the messages that each step treats alike; -1 means the step must handle the message
// itself, which is why callers test for an answer of at least 0.
int32_t atc_step_common_answer(void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return 1;
    if (message == HM_QUEUED) {
        node_arg(second)->flags |= NODE_DRAIN_AFTER;
        return 1;
    }
    return -1;
}

// Opening switches output 100 on, waits, then switches 111 on. Closing runs the other way round:
// 111 off, wait, then 100 off. The air blast is thus on only while the drawbar output is on, and
// the delay blocks the calling thread.
void atc_switch_drawbar(int open, int airBlastDelayMs, const std::function<void(int, bool)>& setOutput) {
    constexpr int kDrawbar = 100, kAirBlast = 111;
    setOutput(open ? kDrawbar : kAirBlast, open != 0);
    if (airBlastDelayMs > 0) platform::sleep_ms(static_cast<uint32_t>(airBlastDelayMs));
    setOutput(open ? kAirBlast : kDrawbar, open != 0);
}

CommandBlock* atc_callback(CommandHandler handler, uint32_t value) {
    return block_new_callback(handler, reinterpret_cast<void*>(static_cast<uintptr_t>(value)));
}

// Finishes at once when the spindle already stands still or there is no changer; otherwise shows
// the status and polls until IsSpindleTurning answers 0.
int32_t atc_step_wait_spindle(void* first, void* second, int32_t message) {
    if (const int32_t answer = common_answer(second, message); answer >= 0) return answer;
    ControlContext* ctx = context_arg(first);
    CATC* changer = ctl_tool_changer(ctx);
    switch (message) {
    case HM_START:
        if (!changer || !changer->IsSpindleTurning()) return done(second);
        handler_show_status(ctx, atc_text(IDS_ATC_WAIT_SPINDLE));
        return 1;
    case HM_POLL: return !changer || !changer->IsSpindleTurning() ? 1 : 0;
    case HM_STOP: handler_show_status(ctx, ""); return done(second);
    default: return 1;
    }
}

int32_t atc_step_wait_air(void* first, void* second, int32_t message) {
    if (const int32_t answer = common_answer(second, message); answer >= 0) return answer;
    ControlContext* ctx = context_arg(first);
    CATC* changer = ctl_tool_changer(ctx);
    switch (message) {
    case HM_START:
        if (!changer || changer->IsAirPressureOk()) return done(second);
        handler_show_status(ctx, atc_text(IDS_ATC_WAIT_AIR));
        wait_start(second) = platform::tick_count();
        return 1;
    case HM_POLL: return !changer || changer->IsAirPressureOk() ? 1 : 0;
    case HM_STOP: {
        handler_show_status(ctx, "");
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x00000100 gives 512 ms.
        const uint32_t waited = platform::tick_count() - wait_start(second);
        // The wait is queued again before this node is finished because the copy is made from its
        // block and flags.
        if (pauses_after_low_air(changer, waited)) requeue_and_pause(ctx, node_arg(second));
        return done(second);
    }
    default: return 1;
    }
}

int32_t atc_step_station(void* first, void* second, int32_t message) {
    if (const int32_t answer = common_answer(second, message); answer >= 0) return answer;
    if (message != HM_START) return 1;
    ControlContext* ctx = context_arg(first);
    const uint32_t value = value_of(second);
    const uint32_t code = value >> 16, argument = value & 0xffff;
    // A code other than STEP_DRAWBAR is itself the station number, and the argument tells whether
    // that station goes up.
    if (code == STEP_DRAWBAR) {
        if (CATC* changer = ctl_tool_changer(ctx)) changer->SetDrawbar(static_cast<int>(argument));
    } else if (CAtc4Station* rack = rack_of(ctx)) {
        rack->SetStationUp(static_cast<int>(code), static_cast<int>(argument));
    }
    return done(second);
}

int32_t atc_step_check(void* first, void* second, int32_t message) {
    if (const int32_t answer = common_answer(second, message); answer >= 0) return answer;
    if (message != HM_START) return 1;
    ControlContext* ctx = context_arg(first);
    CATC* changer = ctl_tool_changer(ctx);
    const uint32_t value = value_of(second);
    const uint32_t code = value >> 16;
    if (!changer) return done(second);
    if (code == STEP_CHECK_IN_POSITION) {
        // Blocks for the settling time so that the sensor is not read while the station may still
        // be moving.
        platform::sleep_ms(kInPositionSettle);
        CAtc4Station* rack = rack_of(ctx);
        if (rack && !rack->IsToolInPosition()) ctx->stopCode = STOP_TOOL_NOT_IN_POSITION;
    } else if (code == STEP_CHECK_COLLET) {
        collet_check(ctx, changer, static_cast<int>(value & 0xffff));
    } else if (code == STEP_SET_STATION_TOOL) {
        // The low half carries two bytes, so neither number can exceed 255: 0x0305 is passed on as
        // 3 and 5.
        atc_set_station_tool(ctx, static_cast<int>((value >> 8) & 0xff), static_cast<int>(value & 0xff));
    }
    return done(second);
}

int32_t atc_step_set_station(void* first, void* second, int32_t message) {
    if (const int32_t answer = common_answer(second, message); answer >= 0) return answer;
    if (message != HM_START) return 1;
    // The whole value is the station, with no code in its upper half.
    if (CATC* changer = ctl_tool_changer(context_arg(first)))
        changer->SetCurrentStation(static_cast<int>(value_of(second)));
    return done(second);
}

int32_t atc_step_sleep(void* first, void* second, int32_t message) {
    (void)first;
    if (const int32_t answer = common_answer(second, message); answer >= 0) return answer;
    if (message != HM_START) return 1;
    platform::sleep_ms(value_of(second));
    return done(second);
}

int32_t atc_step_reference_tool(void* first, void* second, int32_t message) {
    if (const int32_t answer = common_answer(second, message); answer >= 0) return answer;
    if (message != HM_START) return 1;
    ControlContext* ctx = context_arg(first);
    // When the wizard is not completed, the stop code is set and 0 is returned without finishing
    // the step, so the sequence does not go on as if the tool had been handled.
    if (!atc_reference_tool_wizard(ctx, static_cast<int>(value_of(second)))) {
        ctx->stopCode = STOP_OPERATOR;
        return 0;
    }
    return done(second);
}
