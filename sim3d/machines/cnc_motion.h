#pragma once
// CNCSETPOS: the host's axis values move a CNC machine model's carriages,
// rotary table, bellows, spindle or chuck, cut its stock, probe its tool
// for collisions and keep the accepted values the impact replies carry.

#include <array>
#include <cstdint>

#include "sim3d/machines/cell_state.h"

namespace ko3d {

using CncValues = std::array<std::int32_t, 16>;

// CNCSETPOS n p0..p15. 1 when the machine moved.
int HandleCncSetPos(SimWindowContext& context, int slot, CncValues& values);
// Picks the motion routine by the whole type name; 0 for any other name.
int MoveCncMachine(SimWindowContext& context, RobotEntry& machine, int slot, CncValues& values);

// The latches of the seven routines: program-wide, kept between commands.
struct MotionLatches {
    bool impactReported = false;
    bool viseReported = false;
    int cuttingPasses = 0;
};
MotionLatches& motion_latches(int routine);
void ResetMotionLatches();

}  // namespace ko3d
