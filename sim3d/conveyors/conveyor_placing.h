#pragma once
// Defining a conveyor (it waits for a click), placing it on a table with
// that click, and deleting it with its slot's arrays.

#include "sim3d/conveyors/conveyor_record.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// Takes the next slot, copies the record and its arrays, builds the
// conveyor and arms the main view's next click (mode 2); 0 when refused.
int SimCreateCnvOnNextClick(const ConveyerRecord& record);
// The click of mode 2 at client point (x, y): 1 when the click is used up.
int PlaceConveyer(SimWindowContext& context, CameraView& view, int x, int y);
// Destroys the conveyor with its stations and frees its slot.
void DestroyConveyer(RwClump clump, SimWindowContext& context);

}  // namespace ko3d
