#pragma once
// Internal to the block interpreter: what one block carries from step to
// step, and the helpers its steps share.

#include <cstdint>

#include "control/kernel/interp/interp_context.h"
#include "control/kernel/interp/interpreter.h"
#include "control/kernel/parse/parse_context.h"

struct BlockState {
    int32_t offsetAdjust = -1;  // group-0 code 13..16 that acts in the motion step
    bool compDWord = false;     // a D word was given with the compensation code
};

inline bool has(InterpreterContext* ctx, char letter) { return parse_has_address(ctx->parse, letter - 'A'); }
inline double value_of(InterpreterContext* ctx, char letter) { return parse_address(ctx->parse, letter - 'A'); }
inline double take(InterpreterContext* ctx, char letter) { return parse_take_address(ctx->parse, letter - 'A'); }
// A word's value as an integer register, tool or line number (truncated, held in range).
int32_t word_int(double value);

// Millimetres to inches when the block's units are metric (the block's own
// units word counts, so that "G21 F100" is read in millimetres).
double to_inch(InterpreterContext* ctx, double value);

// The axis words as they stand, without clearing them.
AxisPoint peek_end_point(InterpreterContext* ctx);

// Cancels compensation around a move (before it) ...
int32_t comp_suspend(InterpreterContext* ctx, BlockList* out, const char* warning, bool& cancelled);
// ... and restores it afterwards with an unchanged CMD_COMP_MODE.
int32_t comp_resume(InterpreterContext* ctx, BlockList* out, bool cancelled);

// Steps of interp_block, one file per concern.
int32_t interp_text_commands(InterpreterContext* ctx, BlockList* out);
int32_t interp_message_group(InterpreterContext* ctx, BlockList* out);
int32_t interp_play_sound(InterpreterContext* ctx, BlockList* out);
int32_t interp_switch_on(InterpreterContext* ctx, BlockList* out);
int32_t interp_switch_off(InterpreterContext* ctx, BlockList* out);
int32_t interp_program_control(InterpreterContext* ctx, BlockList* out);
int32_t interp_tool_length_group(InterpreterContext* ctx, BlockList* out);
int32_t interp_cutter_comp_group(InterpreterContext* ctx, BlockList* out, BlockState& state);
int32_t interp_comp_off(InterpreterContext* ctx, BlockList* out);
int32_t interp_non_modal(InterpreterContext* ctx, BlockList* out, BlockState& state);
int32_t interp_motion(InterpreterContext* ctx, BlockList* out, const BlockState& state);
// The offset-adjust value of a G45..G48 block for the motion step.
double offset_adjust_value(InterpreterContext* ctx, int32_t code);
// The input (0-based) and level of an H word: 1-based, negative waits for
// off. Without H the default skip input, waiting for on.
void input_from_h(InterpreterContext* ctx, int32_t& input, int32_t& level);
