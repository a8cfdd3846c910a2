#pragma once
// Internal to the default handlers: reading the message arguments, status
// texts, and the few run-flag changes they share.

#include <cmath>
#include <cstdint>
#include <string>

#include "control/kernel/command_records.h"
#include "control/kernel/control_context.h"
#include "control/kernel/exec_engine.h"

inline ExecEngine* engine_arg(void* first) { return static_cast<ExecEngine*>(first); }
inline CommandBlock* block_arg(void* second) { return static_cast<CommandBlock*>(second); }
inline ControlContext* context_arg(void* first) { return static_cast<ControlContext*>(first); }
inline QueueNode* node_arg(void* second) { return static_cast<QueueNode*>(second); }
inline ControlContext* engine_context(void* first) {
    ExecEngine* e = engine_arg(first);
    return e ? e->ctx : nullptr;
}

// Sets (or clears) the barrier that stops the look-ahead from reading new
// lines and running generators.
// An axis that does not move leaves the move's mask, one outside it keeps its
// start. False when nothing is left to move. The estimate trims the chords it
// counts the same way, so both see the same moves.
bool trim_standing_axes(const InterpreterContext* in, LineMoveData& m);
// An axis of a move that changes by less than this stands still.
inline constexpr double kStandStillDistance = 1e-6;
// The length of the move from `start` to `end` once trim_standing_axes has
// trimmed its first `trimmedAxes` axes: the number block_length gives the
// trimmed move, added up in the same order (0 when nothing moves). Inline:
// the estimate measures every chord of every arc with it.
inline double trimmed_move_length(int trimmedAxes, const Point4& start, const AxisPoint& end) {
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) {
        if (!(end.mask & (1u << k))) continue;
        const double change = end.v[k] - start[k];
        if (k < trimmedAxes && std::fabs(change) < kStandStillDistance) continue;
        sum += change * change;
    }
    return std::sqrt(sum);
}

void handler_set_barrier(ControlContext* ctx, bool on);
// The run's status line; the empty text clears it.
void handler_show_status(ControlContext* ctx, const std::string& text);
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
