#pragma once
// Registration of the robots and CNC machines of a cell window: the scene
// loader calls RegisterRobot for each one and SetSlotObject for the robot or
// machine each controller slot drives.

#include "sim3d/engine/object_data.h"
#include "sim3d/machines/cell_state.h"

namespace ko3d {

// 1 when the clump was entered (or already was); 0 for a type without a
// kinematics row or a full table (after the level-5 box).
int RegisterRobot(SimWindowContext& context, RwClump clump, const koObjectData& record);
RobotEntry* FindRobotEntry(SimWindowContext& context, RwClump clump);
// The robot or machine of controller slot n (1..25); 0 clears it.
void SetSlotObject(SimWindowContext& context, int slot, RwClump clump);
RwClump SlotObject(SimWindowContext& context, int slot);

}  // namespace ko3d
