#pragma once
// The default command handlers: everything a command needs that no back-end
// does (timing, messages, waits on inputs, offsets, switching through the
// generic controller functions, run-flag changes) and the look-ahead work on
// motion blocks. Back-ends replace the entries of the types they execute
// differently and fall back to these through handler_default.
//
// Every handler has the CommandHandler signature (queue_node.h): for
// HM_LOOKAHEAD (engine, block), for HM_DISCARD (null, block), otherwise
// (context, node). A handler returns 1 for messages it does not act on.

#include <cstdint>
#include <string>

#include "control/kernel/core/block_list.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/interp/interp_context.h"

struct ExecEngine;

int32_t handler_end(void* first, void* second, int32_t message);
int32_t handler_set_position(void* first, void* second, int32_t message);
int32_t handler_motion(void* first, void* second, int32_t message);
// The motion handler's look-ahead of a feed move or rapid that has no block
// yet: LINE_KEPT (axes that stand trimmed off) or LINE_DROPPED (nothing
// moves) as it would keep or drop the block; LINE_NEEDS_BLOCK, with the move
// untouched, when it would do more than that to the block.
enum LineLookAhead { LINE_KEPT, LINE_DROPPED, LINE_NEEDS_BLOCK };
LineLookAhead handler_motion_look_ahead_line(const ExecEngine* e, uint32_t type, LineMoveData& m);
// False when `handler` surely does nothing with `message` but answer 1 (the
// motion handler works at the look-ahead alone): a hook in front of it may
// leave the call out.
inline bool handler_acts_on(CommandHandler handler, int32_t message) {
    return !(handler == handler_motion && message != HM_LOOKAHEAD);
}
int32_t handler_dwell(void* first, void* second, int32_t message);
int32_t handler_spindle_speed(void* first, void* second, int32_t message);
int32_t handler_pause(void* first, void* second, int32_t message);
int32_t handler_output(void* first, void* second, int32_t message);
int32_t handler_spindle(void* first, void* second, int32_t message);
int32_t handler_skip_move(void* first, void* second, int32_t message);
int32_t handler_work_system(void* first, void* second, int32_t message);
int32_t handler_wait_input(void* first, void* second, int32_t message);
int32_t handler_units(void* first, void* second, int32_t message);
int32_t handler_length_comp(void* first, void* second, int32_t message);
int32_t handler_data_output(void* first, void* second, int32_t message);
int32_t handler_callback(void* first, void* second, int32_t message);
int32_t handler_message(void* first, void* second, int32_t message);
int32_t handler_line(void* first, void* second, int32_t message);
// The run's line, pass and in-sub-program flag become the line mark's: what
// the program window and the line readouts show as the executing line.
void handler_show_line(ControlContext* ctx, const LineData& mark);
int32_t handler_wait_done(void* first, void* second, int32_t message);
int32_t handler_barrier(void* first, void* second, int32_t message);
int32_t handler_limit_override(void* first, void* second, int32_t message);
int32_t handler_mode_flag(void* first, void* second, int32_t message);
int32_t handler_select_tool(void* first, void* second, int32_t message);
int32_t handler_set_data(void* first, void* second, int32_t message);
int32_t handler_overrides(void* first, void* second, int32_t message);
// The handler of CMD_TOOL_CHANGE and the generator of the manual change.
int32_t tool_change_step(void* first, void* second, int32_t message);

// Functions for CMD_CALLBACK blocks. The argument of callback_delay is a
// time in milliseconds; that of callback_limit_override 0 (soft-limit
// override on) or 1 (off).
int32_t callback_delay(void* first, void* second, int32_t message);
int32_t callback_limit_override(void* first, void* second, int32_t message);

// Interpreter action (group 1) of the manual tool change (code 9; the
// fourth-axis word, code 0, is the interpreter's own). 0 to be called again,
// 2049 when done, or an InterpError.
int32_t tool_change_manual(int32_t phase, InterpreterContext* interp, BlockList* out);
// Frees a tool-change sequence whose block was left unfinished (an error
// between the phases of its block).
void tool_change_forget();

// How the program continues at a label (after a skip move that wants a jump):
// 0 when the jump was made. Installed by the program-flow part; without it
// the program goes on with its next line.
using LabelJump = int32_t (*)(ExecEngine* engine, int32_t label, int search);
void handler_set_label_jump(LabelJump jump);

// Where the data-output command writes. Installed by data_files_install();
// without them every command stops the run with "Error opening file for M22".
struct DataOutputFiles {
    // The open file of that name (matched without case), or, for the empty
    // name, the file used last; null when there is none.
    void* (*find)(ControlContext* ctx, const char* name) = nullptr;
    // Opens (appending, or anew) and registers the file; null on failure.
    void* (*open)(ControlContext* ctx, const char* name, bool append) = nullptr;
    // Expands the text's fields and writes it as one line; false (and the
    // reason in `error`) when the line did not reach the file.
    bool (*write)(ControlContext* ctx, void* file, const char* text, int32_t positionSource,
                  std::string& error) = nullptr;
    // Closes and unregisters the file.
    void (*close)(ControlContext* ctx, void* file) = nullptr;
    // The name the program gave the file, for the operator.
    std::string (*name)(void* file) = nullptr;
};
void handler_set_data_output_files(const DataOutputFiles& files);
// Puts the data-output files (machine/data_output_files.h) behind the command.
void data_files_install();

// Nonzero when a line or arc leaves the soft limits (chords of a segmented
// arc are never reported).
int exec_check_move_limits(const ExecEngine* engine, const CommandBlock* block);
