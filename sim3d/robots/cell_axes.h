#pragma once
// The robot assignments of a cell file: which scene robot answers to which
// robot number, and which devices (slides, rotary tables, belt conveyors,
// XY tables) move as its further joints, with the joint actions of those.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// Reads sections Axes1..Axes25 of the window's cell file.
void ReadAxesFromINI(SimWindowContext& context);
// Fills the extra-axis record (slot, joint index) for a device name.
void HandleAxisFun(SimWindowContext& context, std::string_view device, int slot, int joint);

short ConveyorAxisAction(SimWindowContext& context, RwClump conveyor, std::int32_t delta);
short RotaryTableAxisAction(SimWindowContext& context, RwClump table, std::int32_t delta);
short SlideBaseAxisAction(SimWindowContext& context, RwClump base, std::int32_t delta);

// The "Peripherals: " summary in lines that each fit 80 bytes with their NUL.
std::vector<std::string> PeripheralLines(const std::vector<std::string>& items);

}  // namespace ko3d
