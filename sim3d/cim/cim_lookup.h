#pragma once
// Finding the production line's objects: parts hang below the devices they
// sit on, so every clump of each scene object's hierarchy is looked at.

#include <functional>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// Every clump of the scene, parts below their devices included, in the
// order of the scene's clumps and each one's hierarchy.
void ForEachLineClump(SimWindowContext& context, const std::function<void(RwClump)>& visit);
// The object (scene object or part) with that external id; 0 finds nothing.
// Conveyor stations never match; of several, the last is taken after a warning.
RwClump FindLineObject(SimWindowContext& context, int extId);
// The clump's own model vertex n (from 1) in world coordinates.
RwV3d WorldVertex(RwClump clump, int n);
RwV3d WorldOrigin(RwClump clump);
// The point moved up by dy.
RwV3d Raised(RwV3d point, float dy);

}  // namespace ko3d
