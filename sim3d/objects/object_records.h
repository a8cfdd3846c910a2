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
// Destroys every object of the current window's scene whose record's type
// is exactly `type` (case counts); the number destroyed.
int DestroyObjectsOfType(const char* type);
// The polygon at position n (from 0) of the clump's own polygons, or 0.
RwPolygon FindClumpPolygon(RwClump clump, int n);

}  // namespace ko3d
