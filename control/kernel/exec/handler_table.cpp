// The default handler table: one entry per command type. A back-end copies
// it when it starts and replaces the entries it executes itself.
#include <algorithm>
#include <array>
#include <new>

#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/lookahead.h"

namespace {

using HandlerTable = std::array<CommandHandler, COMMAND_TYPE_COUNT>;

HandlerTable make_default_handlers() {
    HandlerTable t{};
    t[CMD_END] = t[CMD_ERROR] = t[CMD_ERROR_LIST] = handler_end;
    t[CMD_SET_POSITION] = handler_set_position;
    t[CMD_FEED_MOVE] = t[CMD_RAPID] = t[CMD_ARC_CW] = t[CMD_ARC_CCW] = handler_motion;
    t[CMD_DWELL] = handler_dwell;
    t[CMD_SPINDLE_SPEED] = handler_spindle_speed;
    t[CMD_PAUSE] = t[CMD_HOLD] = handler_pause;
    t[CMD_OUTPUT_ON] = t[CMD_OUTPUT_OFF] = handler_output;
    t[CMD_SPINDLE] = handler_spindle;
    t[CMD_RUN_FROM_LINE] = handler_run_from_line;
    t[CMD_SKIP_MOVE] = handler_skip_move;
    t[CMD_SET_WORK_SYSTEM] = handler_work_system;
    t[CMD_WAIT_INPUT_ON] = t[CMD_WAIT_INPUT_OFF] = handler_wait_input;
    t[CMD_SET_UNITS] = handler_units;
    t[CMD_LENGTH_COMP_PLUS] = t[CMD_LENGTH_COMP_MINUS] = t[CMD_LENGTH_COMP_CANCEL] = handler_length_comp;
    t[CMD_DATA_OUTPUT] = handler_data_output;
    t[CMD_CALLBACK] = handler_callback;
    t[CMD_MESSAGE] = handler_message;
    t[CMD_LINE] = handler_line;
    t[CMD_WAIT_DONE] = handler_wait_done;
    t[CMD_BARRIER] = handler_barrier;
    t[CMD_LIMIT_OVERRIDE] = handler_limit_override;
    t[CMD_TOOL_CHANGE] = tool_change_step;
    t[CMD_MODE_FLAG] = handler_mode_flag;
    t[CMD_AUX_MOVE] = nop_ok;
    t[CMD_SELECT_TOOL] = handler_select_tool;
    t[CMD_SET_PARAMETER] = handler_set_data;
    t[CMD_OVERRIDES] = handler_overrides;
    // Program flow (9 to 12), chaining (20), input jumps (62) and sounds
    // (66) are registered by their own parts with handler_set_default.
    return t;
}

HandlerTable& default_handlers() {
    static HandlerTable table = make_default_handlers();
    return table;
}

// The block a message is about: the second argument itself for look-ahead
// and discard, else the node's block.
const CommandBlock* block_of(void* second, int32_t message) {
    if (!second) return nullptr;
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return static_cast<const CommandBlock*>(second);
    return static_cast<const QueueNode*>(second)->block;
}

// Handlers that answer some node messages with 1 and do nothing else: a
// node that takes one skips those calls. A handful at most (the estimate's
// and nop_ok), so a short list searched once per node.
struct IgnoringHandler {
    CommandHandler handler = nullptr;
    uint8_t messages = 0;
};
constexpr int kMaxIgnoringHandlers = 8;
constexpr uint8_t kNodeMessages = handler_message_bit(HM_START) | handler_message_bit(HM_POLL) |
                                  handler_message_bit(HM_STOP) | handler_message_bit(HM_QUEUED) |
                                  handler_message_bit(HM_SEND) | handler_message_bit(HM_FREE);
// The line mark acts at its start alone, the moves at the look-ahead alone.
IgnoringHandler g_ignoring[kMaxIgnoringHandlers] = {{nop_ok, kNodeMessages},
                                                    {handler_line, kNodeMessages & ~handler_message_bit(HM_START)},
                                                    {handler_motion, kNodeMessages}};
int g_ignoringCount = 3;

}  // namespace

int32_t nop_ok(void*, void*, int32_t) { return 1; }

void handler_declare_ignored(CommandHandler handler, uint8_t messages) {
    if (!handler) return;
    messages &= kNodeMessages;
    for (int i = 0; i < g_ignoringCount; ++i) {
        if (g_ignoring[i].handler != handler) continue;
        g_ignoring[i].messages = messages;
        return;
    }
    if (messages && g_ignoringCount < kMaxIgnoringHandlers) g_ignoring[g_ignoringCount++] = {handler, messages};
}

uint8_t handler_ignored_messages(CommandHandler handler) {
    // Newest first: the handlers of a special run are declared last.
    for (int i = g_ignoringCount - 1; i >= 0; --i)
        if (g_ignoring[i].handler == handler) return g_ignoring[i].messages;
    return 0;
}

CommandHandler* handler_table_copy() {
    auto* table = new (std::nothrow) CommandHandler[COMMAND_TYPE_COUNT];
    if (table) std::copy(default_handlers().begin(), default_handlers().end(), table);
    return table;
}

void handler_set_default(uint32_t type, CommandHandler handler) {
    if (type <= CMD_HIGHEST) default_handlers()[type] = handler;
}

int32_t handler_call_for_block(CommandHandler handler, void* first, void* second, int32_t message) {
    const CommandBlock* block = block_of(second, message);
    if (!block || block->type > CMD_HIGHEST || !handler) return 1;
    return handler(first, second, message);
}

int32_t handler_default(void* first, void* second, int32_t message) {
    const CommandBlock* block = block_of(second, message);
    if (!block || block->type > CMD_HIGHEST) return 1;
    const CommandHandler handler = default_handlers()[block->type];
    return handler ? handler(first, second, message) : 1;
}
