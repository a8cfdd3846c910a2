/*
 * Rewrites command blocks by type through a table of function pointers. The default table is built
 * on first use and handed out as heap copies, so a changed default reaches only copies made
 * afterwards. A transform takes over the block it is given: it returns that block, frees it and
 * returns a replacement, or returns null when there is nothing to pass on directly. If no
 * replacement can be allocated, the original goes on. The engine is reached through the installed
 * access functions, and a spindle lock unfolds later, one step per call.
 */
#include "control/kernel/exec/command_transforms.h"

#include <algorithm>
#include <array>
#include <new>

#include "control/kernel/core/block_list.h"
#include "control/kernel/interp/interp_context.h"

namespace {

// Output 8 reverses the spindle on machines that switch direction by an output.
constexpr int kSpindleReverseOutput = 8;
constexpr int32_t kSpindleLockSequence = 4;

// Each pointer in it may be null, so it is tested before every call.
TransformEngineAccess g_engine;

std::array<TransformHandler, COMMAND_TYPE_COUNT> make_defaults() {
    // The braces set every entry to null; types not listed below have no transform until
    // transform_set_default gives them one.
    std::array<TransformHandler, COMMAND_TYPE_COUNT> t{};
    t[CMD_OUTPUT_ON] = transform_output_spindle;
    t[CMD_OUTPUT_OFF] = transform_output_spindle;
    t[CMD_SKIP_MOVE] = transform_skip_move;
    t[CMD_MACHINE_MOVE] = transform_machine_move;
    t[CMD_AUX_MOVE] = transform_aux_move;
    t[CMD_SPINDLE_LOCK] = transform_spindle_lock;
    return t;
}

std::array<TransformHandler, COMMAND_TYPE_COUNT>& defaults() {
    // Built at the first call, so the table is ready even for code that registers a transform
    // during static initialization.
    static std::array<TransformHandler, COMMAND_TYPE_COUNT> table = make_defaults();
    return table;
}

InterpreterContext* interpreter_of(ExecEngine* engine) {
    return g_engine.interpreter ? g_engine.interpreter(engine) : nullptr;
}

// A block of a new type with the same end and start; the old block is freed.
CommandBlock* replace_by_rapid(CommandBlock* block) {
    // Reads the points through the line member, so it fits only block types that keep their end
    // and start there. The old block must live until the rapid is made.
    CommandBlock* rapid = block_new_rapid(block->line.end, block->line.start);
    if (!rapid) return block;  // an empty pool keeps the original rather than lose the move
    block_free(block);
    return rapid;
}

}  // namespace

void transform_set_engine_access(const TransformEngineAccess& access) { g_engine = access; }

TransformHandler* transform_table_copy() {
    auto* table = new (std::nothrow) TransformHandler[COMMAND_TYPE_COUNT];
    if (table) std::copy(defaults().begin(), defaults().end(), table);
    return table;
}

void transform_table_free(TransformHandler* table) { delete[] table; }

TransformHandler transform_get(const TransformHandler* table, uint32_t type) {
    // The table has no entry beyond CMD_HIGHEST, so larger types must be caught before indexing.
    return table && type <= CMD_HIGHEST ? table[type] : nullptr;
}

void transform_set_default(uint32_t type, TransformHandler transform) {
    if (type <= CMD_HIGHEST) defaults()[type] = transform;
}

CommandBlock* transform_output_spindle(ExecEngine* engine, CommandBlock* block) {
    // Only an intValue of 0 is turned into a spindle command; blocks with other values pass
    // unchanged.
    if (!block || block->intValue != 0) return block;
    int32_t direction = 0;
    if (block->type == CMD_OUTPUT_ON) {
        const InterpreterContext* interp = interpreter_of(engine);
        // An output-on block gives direction 2 while output 8 is set in the mirror, otherwise 1,
        // also when there is no interpreter. An output-off block keeps direction 0, which stops
        // the spindle.
        direction = interp && interp->outputMirror.Test(kSpindleReverseOutput) ? 2 : 1;
    }
    CommandBlock* spindle = block_new_spindle(direction);
    if (!spindle) return block;
    block_free(block);
    return spindle;
}

CommandBlock* transform_skip_move(ExecEngine*, CommandBlock* block) {
    // A feed move that is already attached is kept, so a second pass neither replaces nor leaks
    // it.
    if (!block || block->skip.feedMove) return block;
    block->skip.feedMove = block_new_feed_move(block->skip.end, block->skip.feed, block->skip.start);
    return block;
}

CommandBlock* transform_machine_move(ExecEngine* engine, CommandBlock* block) {
    if (!block) return nullptr;
    CommandBlock* rapid = replace_by_rapid(block);
    BlockList* list = g_engine.interpretedList ? g_engine.interpretedList(engine) : nullptr;
    if (!list) return rapid;
    // The rapid goes into the list before its look-ahead runs, so that blocks the handler puts in
    // front of it are run first.
    blist_push_front(list, rapid);
    if (CommandHandler handler = g_engine.handler ? g_engine.handler(engine, CMD_RAPID) : nullptr)
        handler(engine, rapid, HM_LOOKAHEAD);
    // Read again because the handler may have changed the list. If another block now leads, it is
    // taken out and returned, and the rest stays queued behind it.
    CommandBlock* front = blist_first(list);
    if (front == rapid) return nullptr;  // the rapid waits at the front of the list
    blist_remove(list, front);
    return front;
}

CommandBlock* transform_aux_move(ExecEngine*, CommandBlock* block) { return block ? replace_by_rapid(block) : nullptr; }

CommandBlock* transform_spindle_lock(ExecEngine*, CommandBlock* block) {
    if (!block) return nullptr;
    // A nonzero value needs several blocks in order and becomes a sequence; zero needs just one
    // spindle mode block.
    CommandBlock* replacement = block->intValue ? block_new_sequence(kSpindleLockSequence, nullptr, spindle_lock_step)
                                                : block_new_spindle_mode(0);
    if (!replacement) return block;
    block_free(block);
    return replacement;
}

CommandBlock* transform_discard(ExecEngine*, CommandBlock* block) {
    block_free(block);
    return nullptr;
}

int32_t spindle_lock_step(ExecEngine* engine, CommandBlock* sequence) {
    if (!engine || !sequence) return 1;  // freeing: the sequence keeps no state
    BlockList* list = g_engine.interpretedList ? g_engine.interpretedList(engine) : nullptr;
    const InterpreterContext* interp = interpreter_of(engine);
    // A reference into the block, so the step reached survives between calls. It runs 0, 1, 2 and
    // then -1, which emits nothing more.
    int32_t& step = sequence->sequence.step;
    CommandBlock* emitted = nullptr;
    switch (step) {
    case 0:
        // With the spindle already stopped this call emits nothing, but the step still advances to
        // the wait.
        if (interp && interp->spindleDirection != 0) emitted = block_new_spindle(0);
        step = 1;
        break;
    case 1:
        emitted = block_new_wait_spindle(0);
        step = 2;
        break;
    case 2:
        emitted = block_new_spindle_mode(1);
        step = -1;
        break;
    default: return 1;
    }
    if (emitted && list)
        blist_push_back(list, emitted);
    else
        block_free(emitted);
    return 1;
}
