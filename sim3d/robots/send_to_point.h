#pragma once
// Teaching by clicking: slot 1's robot is asked to bring its tool to a
// clicked point. Nothing moves here; the joint values go to the host as a
// SETJOINT line and the host answers with JOINT commands.

#include <cstdint>

#include "sim3d/engine/camera_view.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// reset != 0: the defaults; otherwise the six values when given.
void SetRobotSendOptions(SimWindowContext& context, const std::int32_t* options, int reset);
short SimSetSendOptions(const std::int32_t* options);
// Pitch and roll in degrees, approach in metres, for next-click mode `mode`.
void GetSendTargetOrientation(SimWindowContext& context, int mode, float& pitch, float& roll, float& approach);

// Modes 6, 7 and 8: 1 when a SETJOINT line was sent.
int SendRobotToolToPoint(SimWindowContext& context, CameraView& view, int mode, int x, int y, int slot = 1);
// The same from a scene point already picked (mode 7: the hit object's root).
int SendRobotToolToScenePoint(SimWindowContext& context, int mode, RwClump hit, const RwV3d& point, int slot = 1);

// A new slide value (micrometres, 0..-travel) that keeps a target (x, y in
// micrometres, the solver's frame) 0.2 m clear of the robot along its slide
// and inside its base range; headings in degrees. 1 when written.
struct SlideGeometry {
    float heading = 0;  // the slide's heading about y, degrees
    float travel = 0;   // micrometres
    float baseMin = 0, baseMax = 0;
};
int SlideReposition(const SlideGeometry& slide, float x, float y, std::int32_t& value);

}  // namespace ko3d
