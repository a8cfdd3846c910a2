#pragma once
// What the seven motion routines of the CNC machine models share and where
// they differ: bellows or covers, axes, spindle or chuck step, default tool
// radius and the head parts hidden while the tool is probed.

#include <array>

#include "sim3d/machines/cnc_motion.h"

namespace ko3d {

inline constexpr int kCncRoutineCount = 7;

enum class HiddenHead { none, carriage3, spindle, carriage3AndSpindle };

struct CncRoutine {
    const char* name;
    bool lathe;
    bool bellows;                  // parts 61..64 follow Y and Z
    float y0, yTotal, z0, zTotal;  // millimetres
    bool negateX;
    bool rotary;
    int spindleAxisCode;  // index into the row's axis codes
    float spindleStep;    // degrees per command
    float defaultRadius;  // metres
    HiddenHead hidden;
};

const std::array<CncRoutine, kCncRoutineCount>& CncRoutineTable();

int MoveCncMill(SimWindowContext& context, RobotEntry& machine, int slot, CncValues& values, int routine);
int MoveCncLathe(SimWindowContext& context, RobotEntry& machine, int slot, CncValues& values, int routine);

// Shared steps.
// A bellows or cover of length L mm along a scene axis (1 x, 2 y, 3 z),
// moved by sign * L / 2000 scene units (the model is 1 mm long).
void SetBellows(RwClump part, float lengthMm, int axisCode, float sign);
// A pure move of d along the scene axis of a code, replacing the joint.
void MoveAlongAxis(RwClump part, int axisCode, float d);
// A turn about the scene axis of a code, replacing or added after the joint.
void TurnAboutAxis(RwClump part, int axisCode, float degrees, int combine);
// The slot's accepted values: p0..p11 divided by 10, which turns 1/10,000 mm
// into the micrometres that the host reads back; clears both latches. A mill's
// p3 is its fourth axis in 1/100 degree and the host reads it back in
// thousandths of a degree, so with rotaryP3 it is multiplied by 10 instead.
void AcceptValues(SimWindowContext& context, int slot, const CncValues& values, MotionLatches& latches,
                  bool rotaryP3 = false);

}  // namespace ko3d
