#pragma once
// Palettes on the conveyors of a production line: the conveyors prepared
// for them once a line is loaded, the STOP, RELEASE and PASS commands that
// put palettes on a conveyor and hold or free them at stations, and the
// timer step that moves every free palette one control point a period,
// four free points behind the one ahead and five before each station.

#include <cstdint>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// Doubles the control points, reverses them when [Conveyers] Inverse asks,
// sets the palette period from each [ConveyerN] CycleTime and empties the
// palette slots.
void SetupCimConveyors(SimWindowContext& context);

// 1 done; refusals answer 0 after their message.
int CimStopPalette(SimWindowContext& context, int palette, int conveyor, int station);
int CimReleasePalette(SimWindowContext& context, int palette, int conveyor, int station);
int CimPassPalette(SimWindowContext& context, int palette, int conveyor, int station);

// The timer step: at most 8 passes for the periods gone by; 1 when a
// palette moved.
int StepPalettes(SimWindowContext& context);
int StepConveyorPalettes(SimWindowContext& context, int slot);

// The part of conveyor (external id) with the tag, or 0; slot gets the
// conveyor's slot index.
RwClump FindConveyorStation(SimWindowContext& context, int conveyor, std::int32_t tag, int* slot = nullptr);

// The base period divided by the speed factor (a factor of 0 changes nothing).
void ScalePalettePeriod(SimWindowContext& context, int factor);

}  // namespace ko3d
