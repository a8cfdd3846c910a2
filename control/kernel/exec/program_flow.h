#pragma once
// Sub-programs, labels and program flow. The main program comes first in
// the text and sub-programs follow, each starting at a line "O<number>".
// Calls (M98 P L), returns (M99), jumps to N labels (M99 P), program
// repeats and input jumps are decided at look-ahead time by moving the line
// cursor, so the interpreter reads on at the right place; only the input
// jump waits for its execution. The label table (O and N labels share it)
// and the call stack live in the interpreter's SubCallState.

#include <cstdint>

#include "control/kernel/core/control_context.h"

struct ExecEngine;

// Empty label table and call stack, cursor at the first line, pass 1.
void label_table_reset(ExecEngine* engine);
// 1, or 0 with the stop code set (17 duplicate, 18 table full, 14 negative).
int label_insert(int32_t number, ControlContext* ctx, int32_t line, uint8_t kind);
// The line of the label, or -1.
int32_t subprog_lookup(ControlContext* ctx, int32_t number, uint8_t kind);
// An N label: from the table, else searched in the main program (and
// entered). 1 with the line in `number`, or 0 with the stop code set.
int label_find_n(ControlContext* ctx, int32_t& number);
// Empties the call stack and continues at the N label: 0 when jumped, 1
// when the label was not found (only the search sets a stop code).
int exec_jump(ExecEngine* engine, int32_t number, bool search);
void subcall_clear(ExecEngine* engine);
// Enters every O label and checks every M99 P target before a run: 0 on
// success, 1 with the stop code, error line and column set.
int subprog_prescan(ControlContext* ctx);

// Handlers of CMD_GOTO, CMD_SUB_CALL, CMD_SUB_RETURN, CMD_PROGRAM_REPEAT
// and CMD_INPUT_JUMP.
int32_t handler_program_flow(void* first, void* second, int32_t message);
int32_t handler_input_jump(void* first, void* second, int32_t message);
// Puts both into the default handler table.
void program_flow_install();
