#pragma once
// The look-ahead pipeline between the interpreter and the queue of nodes.
// Blocks travel, in stage order, through the PARSE buffer (look-ahead
// messages), the Cutter Comp buffer (compensation), the INTERPRET buffer
// (transforms and sequence generators) and the PENDING buffer, from which
// the fill step takes them into queue nodes. One exec_step does one unit of
// work, back to front, so a block reaches the queue as early as possible.

#include <cstdint>

#include "control/kernel/exec/exec_engine.h"

// One unit of work: 0, or an InterpError (8 or 1024 when no block could be
// made or appended).
int32_t exec_step(ExecEngine* engine);
// Units of work, as exec_step does them, until the PENDING buffer holds a
// block, the run is starting, a unit fails or `budget` units are done (at
// least one): what as many fill steps would do while none finds a block to
// queue. The number of units done.
int exec_steps_until_ready(ExecEngine* engine, int budget);

// The path of generated blocks: look-ahead and transform, then straight into
// the INTERPRET buffer ahead of the generator, so that blocks emitted in one
// call execute in the reverse order of their emission. 0 (8 for no block).
int32_t exec_add_command(ExecEngine* engine, CommandBlock* block);
// A feed move or rapid that a generator makes, with `flags` for its line
// data. Added as exec_add_command adds its block, or, when the context takes
// generated moves and the move would be the next to run, held until the
// generator's call ends and then taken without a block (when the call adds
// another block after it, it gets its block first, keeping the order). 0
// (8 for no block).
int32_t exec_add_line_move(ExecEngine* engine, uint32_t type, const AxisPoint& end, const Point4& start, double feed,
                           uint32_t flags = 0);
// Puts a block into the PARSE buffer: at the front when asked or when the
// buffer is empty, else directly behind the current head. 1.
int exec_insert_command(ExecEngine* engine, CommandBlock* block, bool atFront);

// 1 when the PENDING buffer holds an executable block at its head (blocks
// that are not are freed on the way).
int exec_has_ready(ExecEngine* engine);
// Moves the head of the PENDING buffer into the node with the handler in
// force for its type; 0, or 8 when no block could be made.
int32_t exec_take_ready(ExecEngine* engine, QueueNode* node);
// A handler is in force for the type and, while skipping to a start line,
// the type is not one the back-end executes as motion.
bool exec_is_executable(const ExecEngine* engine, const CommandBlock* block);

// The stages, exposed for the handlers and tests.
int32_t exec_stage_comp(ExecEngine* engine);
int32_t exec_stage_comp_out(ExecEngine* engine);
int32_t exec_stage_interpret(ExecEngine* engine);

// The block list that holds a block at look-ahead time (the PARSE buffer, or
// the INTERPRET buffer for a block a transform put there), or null.
BlockList* exec_list_holding(ExecEngine* engine, const CommandBlock* block);

// The line cursor: the next line to read (then advanced), and a jump.
int32_t exec_next_line(ExecEngine* engine);
void exec_set_next_line(ExecEngine* engine, int32_t line);

// The positioning before the start line of a run from a line: 0, or the
// back-end's start hook result (the step is repeated later), or 8.
int32_t exec_run_from_line(ExecEngine* engine);
// The handler of CMD_RUN_FROM_LINE: at HM_QUEUED the skipping ends.
int32_t handler_run_from_line(void* first, void* second, int32_t message);

// A CMD_ERROR with the code and its text (or the given text), owning the
// chained block; null when the pool is empty.
CommandBlock* exec_new_error(int32_t code, CommandBlock* chained = nullptr, const char* text = nullptr);

// An error that could not be made for want of a free block: no further line
// is read, and the error block is made as soon as a block is free.
void exec_defer_error(ExecEngine* engine, int32_t code);

// The stall breaker's shared retry count (tests).
void exec_reset_stall_breaker();
