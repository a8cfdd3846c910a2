#pragma once
// What the welding equipment and the XY tables of a cell do when a robot
// moves, grips or is sent to a point. That equipment is built above the
// robots and installs these; while a hook is empty the robot does without
// it (a cell with no welding gun, no jig, no XY table).

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/kinematics/robot_entry.h"
#include "sim3d/machines/cell_state.h"

namespace ko3d {

// The welding gun as the robot's impact test sees it: the gun clump (its
// probe vertices are impact slots 22 and 23), the torch tip and the gun
// body point in world coordinates, and the hose hidden while testing.
struct WeldGunParts {
    RwClump gun = 0;
    RwV3d tip{};
    RwV3d body{};
    RwClump hose = 0;
};

// Where a click on welding equipment sends the tool: a scene point (no
// approach height is added), the pitch and roll in degrees as the solver
// takes them, and whether joint 1 is added to the roll.
struct WeldTarget {
    RwV3d point{};
    float pitch = 0, roll = 0;
    bool addBaseToRoll = false;
};

struct RobotEquipmentHooks {
    // The grasp met the gun: 1 when the robot took it (weld-gun flag set).
    short (*takeWeldGun)(SimWindowContext&, RobotEntry&) = nullptr;
    // The gripper opens holding the gun: 1 when the gun is back on its stand.
    short (*returnWeldGun)(SimWindowContext&, RobotEntry&) = nullptr;
    // After a JOINT of the robot holding the gun: the hose is laid anew.
    void (*gunMoved)(SimWindowContext&, RobotEntry&) = nullptr;
    // After a JOINT of any robot, the gun's hose laid: while a welding
    // process runs one welding step is made (a failed step ends the process
    // with its error there). A robot that carries the work moves the seam
    // under the torch just as the gun's robot moves the torch over it.
    void (*jointMoved)(SimWindowContext&, RobotEntry&) = nullptr;
    // False when the window has no gun to test.
    bool (*weldGunParts)(SimWindowContext&, WeldGunParts&) = nullptr;
    // A WPLATE1 released over a WELDJIG1 or WELDJIGA jig: 1 when seated.
    short (*placeOnJig)(SimWindowContext&, RwClump jig, RwClump plate) = nullptr;
    // A click (next-click mode 7) on a gun, its stand or a jig: 1 with the
    // target; the clicked part tells which of a jig's positions.
    int (*weldTarget)(SimWindowContext&, RwClump object, RwClump hitPart, WeldTarget& out) = nullptr;
    // The XY table's axes and a stand-alone slide, as extra axes of a robot.
    AxisAction xyFirstAxis = nullptr;
    AxisAction xySecondAxis = nullptr;
    AxisAction slideAxis = nullptr;
};

RobotEquipmentHooks& robot_equipment_hooks();

}  // namespace ko3d
