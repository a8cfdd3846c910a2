#pragma once
// The block interpreter: after the parser has filled the ParseContext for
// one line, interp_block turns it into command records appended to the
// output list, in a fixed order of actions, and keeps the modal state in the
// InterpreterContext. Which word reaches which group value is the code
// table's business; here each group value gets its effect.

#include <cstdint>

#include "control/kernel/core/block_list.h"
#include "control/kernel/interp/interp_context.h"

// Interprets the parsed block; 0 or an InterpError. Blocks appended before
// an error stay in the list.
int32_t interp_block(InterpreterContext* ctx, BlockList* out);

// When compensation is left or right: appends CMD_COMP_CANCEL and, when
// `warning` is given, that warning message. `cancelled` tells whether it did.
int32_t comp_cancel_if_active(InterpreterContext* ctx, BlockList* out, const char* warning, bool& cancelled);

// Runs the action hooks of groups 11 and 12 for one phase (0..4): 0 or the
// first hook's error.
int32_t interp_run_hooks(InterpreterContext* ctx, BlockList* out, int phase);

// Appends a block; a null block (empty pool) gives 1024.
int32_t interp_append(BlockList* out, CommandBlock* block);

// Appends a warning that waits for Cycle Start (display kind 1).
int32_t interp_append_warning(BlockList* out, const char* text);
