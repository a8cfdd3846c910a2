#pragma once
// Moving the machine to a position as an immediate NC move (the Goto dialog,
// the coordinate systems' Goto Offset).

#include <string>

struct ControlContext;

// The NC line that moves to `target` (machine coordinates, inches): "G0", or
// "G1F<feed>" with the feed in the program's unit, then one word per axis
// with the axis's value less the machine offset. Numbers carry six decimals,
// trailing zeros trimmed, whatever the readout shows.
std::string goto_line(const ControlContext* ctx, const double target[4], double feed, bool rapid);

// Runs the move with the changer in its direct mode. With soft limits on and
// the machine homed, a target at the present place runs nothing (1) and a
// target past a limit is pulled back along the move onto it. The run's
// result otherwise.
int goto_position(ControlContext* ctx, const double target[4], double feed, bool rapid);
