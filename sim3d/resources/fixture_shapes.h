#pragma once
// Plain models of the mill's table fixtures and its twelve-station changer,
// with the part tags the 3D machine model looks for: the step clamps, their
// blocks and nut; the fourth axis with its faceplate (part 5) and the chuck
// with its jaws (201..203); the platter changer whose carousel (310) carries
// the stations 311..322. Each stands on its origin (the table's top).

#include "sim3d/render/rwl.h"

namespace ko3d::resources {

// size 1..3: small, medium, large.
RwClump StepClamp(int size);
RwClump StepBlock(int size);
RwClump ClampingNut();
RwClump PellionAx4();
RwClump FullSizeChuck();
RwClump AtcIs12();

}  // namespace ko3d::resources
