#pragma once
// The record every scene object carries: allocated per object, attached to
// its root clump as user data, and freed with the object.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The object's record, or null for a clump without one (floor, walls).
koObjectData* ObjectRecord(RwClump clump);
// A copy of the record becomes the clump's own; false when none can be made.
bool AttachObjectRecord(RwClump clump, const koObjectData& record);
// Destroys the object with its parts and frees its record.
void DestroySceneObject(RwClump clump);

}  // namespace ko3d
