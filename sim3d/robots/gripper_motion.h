#pragma once
// How a gripper's opening moves its fingers, by gripper type, and the
// render states of a robot's arm, of the path markers and of the weld beads.

#include <cstdint>

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/kinematics/robot_entry.h"

namespace ko3d {

// Clamps v (micrometres) to 0..the maximum opening, sets the finger joints
// by the gripper type, stores the opening and draws the window.
void SetGripperOpening(SimWindowContext& context, RobotEntry& entry, std::int32_t v);
// Link 2 and everything below it (1 hidden, 2 shown); no entry: slot 1's robot.
void SetArmRenderState(SimWindowContext& context, RobotEntry* entry, int state);
// The path markers (tags 1001..1500) take the state; other clumps are left.
void PathMarkerState(RwClump clump, int state);
// PathMarkerState for every clump of the window's scene.
void SetPathMarkersState(SimWindowContext& context, int state);

// The welding process tags its beads from 3001 up to 3501, one tag a bead,
// whether a bead lies alone in the scene or is welded onto a part.
inline constexpr std::int32_t kFirstWeldBeadTag = 3001;
inline constexpr std::int32_t kLastWeldBeadTag = 3501;
inline constexpr bool IsWeldBeadTag(std::int32_t tag) { return tag >= kFirstWeldBeadTag && tag <= kLastWeldBeadTag; }
// Every weld bead of the window's scene, also those below other objects,
// takes the state; other clumps are left.
void SetWeldBeadsState(SimWindowContext& context, int state);

}  // namespace ko3d
