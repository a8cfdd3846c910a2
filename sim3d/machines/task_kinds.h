#pragma once
// The bodies of the eight timed task kinds. A body whose object or part is
// missing does nothing; the timeline frees the node all the same.

#include "sim3d/machines/task_timeline.h"

namespace ko3d {

// A final placement may first lay a cylinder down (value 2) or swap a part's
// first two measures (value 3); boxes and cylinders are then rebuilt and
// the node holds the new object.
int TaskPlaceObject(SimWindowContext& context, MovementNode& node);
int TaskMovePart(SimWindowContext& context, const MovementNode& node);
int TaskMachineStatus(SimWindowContext& context, const MovementNode& node);
void TaskSetObjectInput(SimWindowContext& context, const MovementNode& node);
void TaskTurnPartX(SimWindowContext& context, const MovementNode& node);
int TaskFinishPart(SimWindowContext& context, const MovementNode& node);
void TaskTurnPartAxis(SimWindowContext& context, const MovementNode& node);
void TaskWeldTexture(const MovementNode& node);

// Makes object a child of parent keeping its world position.
void AttachKeepingWorld(RwClump object, RwClump parent);

}  // namespace ko3d
