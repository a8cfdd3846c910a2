#pragma once
// What a part lands on or is taken from: tables with sensor places report
// it on their inputs, gravity feeders count it, conveyors, slides and
// turntables carry it along; and, while a cell file's parts are placed,
// a part standing in a feeder becomes that feeder's stock.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The sensor place (1..5) of an EXTABLE under a world point, 0 for none.
int ExtableSensorIndex(RwClump table, const RwV3d& point);
// Switches the inputs bound to that place of the table (any controller).
void SetExtableInputs(SimWindowContext& context, RwClump table, int place, int value);
// Switches a FEEDER's or GRVFDR's own input on controller 1, the one the
// cell file bound to it; a feeder bound to none changes nothing.
void SetFeederInput(SimWindowContext& context, RwClump feeder, int value);
// 1 when the part at `point` is carried by what it lands on (support, a
// root clump, may change); inputs that see the part are switched on.
short PartLandsOn(SimWindowContext& context, const RwV3d& point, RwClump& support);

// How a part placed by a cell file goes into its feeder or slide.
enum class LoadedPlacement {
    Free,        // it falls and settles as any released part
    Hung,        // hung into a gravity feeder's slot or onto a slide's carriage: done
    Left,        // the gravity feeder's slot was taken: left where it is
    FeederStock  // the FEEDER's template: it settles out of sight
};
// support is the root of what the part stands on.
LoadedPlacement PlaceLoadedPart(SimWindowContext& context, RwClump part, RwClump support, RwClump hitPart);

// Heights a part is sent to while a cell file is loaded.
inline constexpr float kOutOfSightHeight = 100;
inline constexpr float kBesideGravityFeederHeight = 0.8f;

}  // namespace ko3d
