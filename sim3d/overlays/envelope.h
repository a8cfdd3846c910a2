#pragma once
// The working envelope of one robot at a time: a fan of its reach between
// its base-rotation limits, or a slot shape on the floor for a robot on a
// slide or one that turns all the way round.

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/objects/kinematics_table.h"

namespace ko3d {

// Nothing when an envelope exists; otherwise builds it into the scene.
void BuildEnvelope(SimWindowContext& context, float x, float z, float height, float slideLength, float heading,
                   const KinematicsEntry& row);
// The automation methods on the current render window (the view key is
// not used).
short SimSetEnv(int viewKey, int intId, int show);
short SimGetEnv(int viewKey, int intId);
// Hidden and shown again where its robot now stands, when it is shown for
// that robot; nothing otherwise.
void RebuildEnvelope(SimWindowContext& context, int intId);
// With the scene: the envelope goes and has no owner.
void DestroyEnvelope(SimWindowContext& context);

}  // namespace ko3d
