#pragma once
// The motion fields of one controller block: straight moves with their
// corrections and rotary wrap, arcs around their centre, and the fixed
// parameter blocks.

#include <cstdint>

#include "Lib/Nolvex/stream/block_stream.h"

namespace nolvex {

// Position units of a length: ×10000, rounded half away from zero.
int32_t position_units(double length);
// The record's move of axis k (0-based) from the previous record.
int32_t axis_move(const turning::InterpreterRecord& r, const turning::InterpreterRecord& previous, int k);
// Brings a rotary move within ±180.0000 degrees.
int32_t wrap_rotary(int32_t move);

bool is_straight_code(uint8_t code);
bool is_arc_code(uint8_t code);

struct MotionInput {
    BlockStream& stream;
    StreamContext& context;
    turning::InterpreterRecord& record;
};

void fill_straight(MotionInput in, ControllerBlock& block);
void fill_arc(MotionInput in, ControllerBlock& block);
void fill_parameters(turning::InterpreterRecord& r, ControllerBlock& block);

}  // namespace nolvex
