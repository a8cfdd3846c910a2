#pragma once
// Internal to the default handlers: reading the message arguments, status
// texts, and the few run-flag changes they share.

#include <cmath>
#include <cstdint>
#include <string>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/exec_engine.h"

inline ExecEngine* engine_arg(void* first) { return static_cast<ExecEngine*>(first); }
inline CommandBlock* block_arg(void* second) { return static_cast<CommandBlock*>(second); }
inline ControlContext* context_arg(void* first) { return static_cast<ControlContext*>(first); }
inline QueueNode* node_arg(void* second) { return static_cast<QueueNode*>(second); }
inline ControlContext* engine_context(void* first) {
    ExecEngine* e = engine_arg(first);
    return e ? e->ctx : nullptr;
}

// The look-ahead trims a move's standing axes (trim_standing_axes, in the
// motion handler): an axis that does not move leaves the move's mask, one
// outside it keeps its start. The estimate trims the chords it counts the
// same way, so both see the same moves.
// An axis of a move that changes by less than this stands still.
inline constexpr double kStandStillDistance = 1e-6;
// The axes a move's mask names, in their order, and whether each is one
// that trim_standing_axes trims (the first `trimmedAxes`): worked out once
// for all the chords of an arc, which share their mask.
struct MovedAxes {
    int count = 0;
    int axis[4] = {};
    bool trimmed[4] = {};
};
inline MovedAxes moved_axes(uint8_t mask, int trimmedAxes) {
    MovedAxes moved;
    for (int k = 0; k < 4; ++k) {
        if (!(mask & (1u << k))) continue;
        moved.axis[moved.count] = k;
        moved.trimmed[moved.count++] = k < trimmedAxes;
    }
    return moved;
}
// The length of the move from `start` to `end` over `moved` once
// trim_standing_axes has trimmed it: the number block_length gives the
// trimmed move, added up in the same order (0 when nothing moves). Inline:
// the estimate measures every chord of every arc with it.
inline double trimmed_move_length(const MovedAxes& moved, const Point4& start, const Point4& end) {
    double sum = 0.0;
    for (int i = 0; i < moved.count; ++i) {
        const double change = end[moved.axis[i]] - start[moved.axis[i]];
        if (moved.trimmed[i] && std::fabs(change) < kStandStillDistance) continue;
        sum += change * change;
    }
    return std::sqrt(sum);
}

// Sets (or clears) the barrier that stops the look-ahead from reading new
// lines and running generators.
void handler_set_barrier(ControlContext* ctx, bool on);
// The run's status line; the empty text clears it.
void handler_show_status(ControlContext* ctx, const std::string& text);
// Raises the barrier at a block's look-ahead; the block clears it when it
// has run. A block that the engine frees unexecuted (a motion type of the
// back-end while a run from a line skips to its start line) would never
// clear it and hold the look-ahead for good, so it raises none.
void handler_raise_barrier_for(ExecEngine* engine, const CommandBlock* block);
// Removes the block from the list that holds it and frees it.
void handler_drop_block(ExecEngine* engine, CommandBlock* block);
// Puts a block in front of / directly behind another, in the list that
// holds that one.
void handler_insert_before(ExecEngine* engine, CommandBlock* before, CommandBlock* block);
void handler_insert_after(ExecEngine* engine, CommandBlock* after, CommandBlock* block);

// A text translated through the language file and formatted. A translation
// whose conversions differ from the English text's is not trusted with the
// arguments: the English text is used.
std::string translated(const char* english);
std::string format_text(const char* english, ...);
