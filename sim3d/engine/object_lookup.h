#pragma once
// Finding a scene object by its internal id, external id or name. Clumps
// without a record and "STATION" records never match; when several match,
// a warning is shown and the one met last is returned. 0 is none.

#include <string_view>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// Also finds an object hanging below another one (stacked, in a slot, held).
RwClump FindObjectByIntID(SimWindowContext& context, int id);
// An external id of 0 is "none" and finds nothing.
RwClump FindObjectByExtID(SimWindowContext& context, int id);
RwClump FindObjectByName(SimWindowContext& context, std::string_view name);

// The smallest internal id 1..10,000 that no object, part or not, uses; 0
// when all are.
short GetNewIntID(SimWindowContext& context);

}  // namespace ko3d
