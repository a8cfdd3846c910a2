#pragma once
// Helpers of the builders whose models come from files, shared with the
// machine creators.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// Height of an object that stands at its placement when it has one (1..3),
// else at its type's level.
float LeveledHeight(const koObjectData& record, int level);

// A vise under a machine's part: kind 0 none (an empty clump), 1 manual,
// 2 pneumatic, 3 single pneumatic; 0 for another kind or a missing model.
RwClump AttachVise(SimWindowContext& context, RwClump parent, int kind, RwV3d base);

// 1 when the context was created in a cell mode (2 or 4).
int IsCellWindow(const SimWindowContext& context);

}  // namespace ko3d
