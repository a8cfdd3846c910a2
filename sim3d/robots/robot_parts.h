#pragma once
// Small lookups the robot code shares: a robot's model file and slot, the
// part kinds a gripper takes, and probe vertices in world coordinates.

#include <string>
#include <string_view>

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/kinematics/robot_entry.h"

namespace ko3d {

// The catalogue model file of the object's type, upper-cased ("" for none).
std::string RobotModelFile(RwClump robot);
std::string TypeOf(RwClump clump);
std::string NameOf(RwClump clump);
// The type names parts are made of (PART, BOX, ..., CIMPART*, USER*).
bool IsPartKind(std::string_view type);
// The slot whose object is the entry's robot, 0 when none.
int SlotOfEntry(SimWindowContext& context, const RobotEntry& entry);
// The robot entry of slot n, or null.
RobotEntry* EntryOfSlot(SimWindowContext& context, int slot);
// The object of an internal id anywhere in the scene, also hung below
// another object (a feeder's stock, a part in a slot or a gripper).
RwClump FindPartByIntID(SimWindowContext& context, int id);
// Vertex n of a clump (own frame) in world coordinates; false without it.
bool WorldVertex(RwClump clump, int n, RwV3d& out);
RwV3d WorldPoint(RwClump clump, const RwV3d& own);
// Takes a clump out of its parent or scene with its place in the world
// as its joint transform (its own matrix identity), standing alone.
void DetachKeepingWorld(RwClump clump);

}  // namespace ko3d
