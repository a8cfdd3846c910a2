#pragma once
// Robots of the production line carrying parts and templates between
// device places: the approach above a place, the approach angle, the
// retreat from machines, the moves queued for MOVE, CLOSE, SETPOS and
// ROTATE, and the grip and place actions those moves end in.

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/line/line_state.h"

namespace ko3d {

struct PlaceInWorld {
    RwClump hang = 0;
    RwV3d world{};           // the place in world coordinates
    float position[3] = {};  // in the hanging clump's frame
    float heading = 0;
};
// A conveyor's place number names a palette on it. 0 after the message.
RwClump DevicePlaceWorld(SimWindowContext& context, int device, int place, PlaceInWorld& out);
void AbovePoint(SimWindowContext& context, RwClump device, RwV3d& point);
void ChooseApproachAngle(SimWindowContext& context, CimRobotEntry& entry, RwClump source, RwClump target);
int MachineRetreatPoint(RwClump hang, RwV3d& point);
// The robot's clump and kinematics row, or 0 after the message.
RwClump FindCimRobot(SimWindowContext& context, int robot, int& row);

// MOVE and DEMO_MOVE (fetch) and CLOSE (put down); 0 in every case.
int CimTransfer(SimWindowContext& context, int robot, int object, int device, int place, bool fetch);
int CimSetRobotPos(SimWindowContext& context, int robot, int ignored, int device, int place);
int CimRotateRobot(SimWindowContext& context, int robot, int count);

// The fingers stepped by w from where they stand (a grip steps them by 1, a
// put-down by -1 back), kinds 9, 10, 14 and 20.
void CimGripperOpening(SimWindowContext& context, const CimRobotEntry& entry, float w);

// The grip and place node actions of the robots' move lists.
int RunCimGrip(SimWindowContext& context, CimRobotEntry& entry, CimMoveNode& node);
int RunCimPlace(SimWindowContext& context, CimRobotEntry& entry, CimMoveNode& node);

}  // namespace ko3d
