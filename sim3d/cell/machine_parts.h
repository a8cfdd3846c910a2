#pragma once
// The small part moves the cell's machine actions share: parts found by tag,
// poses that replace a part's joint transform, steps that add to it, and the
// shade of a lamp or button.

#include "sim3d/engine/object_data.h"
#include "sim3d/render/rwl.h"

namespace ko3d {

koObjectData* MachineRecord(RwClump machine);
// The part of a tag in the machine's hierarchy, 0 when none (or no machine).
RwClump TaggedPart(RwClump machine, int tag);
// The object a picked clump belongs to: the nearest clump up with a record.
RwClump ObjectOfClump(RwClump clump);
// The cell's machines are run by its robot controller (not a CNC program).
bool RobotDriven();
// The part's joint becomes a translation (replacing it).
void PosePartAt(RwClump part, float x, float y, float z);
// The part's joint becomes a turn about an axis (replacing it), then a shift.
void PosePartTurned(RwClump part, RwV3d axis, float degrees, RwV3d thenShift = {});
// A shift applied before the part's joint transform, so repeated ones add up.
void MovePartBefore(RwClump part, float x, float y, float z);
// The first surface coefficient of every polygon of the part (a lamp's glow).
void SetPartShade(RwClump part, float ambient);
// All three surface coefficients of every polygon of the part.
void SetPartSurface(RwClump part, float ambient, float diffuse, float specular);

}  // namespace ko3d
