#pragma once
// The working envelope's points are fixed in the world when it is built, so
// it would stay behind where its robot stood once the robot is placed,
// turned, dragged or carried along its slide. The overlays, which build the
// envelope, hand in how it is built anew; whatever moves an object tells it
// here, below both the scene and the robots, so one hook serves every move.

#include <functional>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

using EnvelopeRebuild = std::function<void(SimWindowContext& context, int intId)>;
// Empty: moves leave the envelope alone.
void SetEnvelopeRebuild(EnvelopeRebuild rebuild);

// The object of `intId` has moved: the envelope is built anew when one is
// shown and that object owns it, else nothing happens.
void EnvelopeOwnerMoved(SimWindowContext& context, int intId);

}  // namespace ko3d
