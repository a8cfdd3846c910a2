#pragma once
// What keeps a paused run from continuing: the door (unless overridden),
// the emergency stop, a tripped limit switch; and which stop codes end a
// pause without resuming.

#include <string>

struct ControlContext;

enum PauseBlock : int { BLOCK_NONE = 0, BLOCK_DOOR = 1, BLOCK_ESTOP = 2, BLOCK_LIMIT = 4 };

// Polls nothing: reads the context's interlocks and limit mask.
int pause_blocking_state(const ControlContext* ctx);
// Codes 0, 3 (emergency stop), 4 (soft limit) and 23 (shield) leave the
// pause standing; every other stop code ends it.
bool pause_survives_stop_code(int stopCode);
// The text shown while something blocks (empty for a tripped limit alone).
std::string pause_block_text(int blocking);
// The pause text with the F5 hint.
std::string pause_text_with_hint(const std::string& text);

// Resuming without a return move: the program continues from where the
// axes stand (V1..V4 in program units, the interpreter's machine position).
void pause_take_program_position(ControlContext* ctx);
