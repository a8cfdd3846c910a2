#pragma once
// Where the send-tool-to-point action sends the robot's tool on welding
// equipment: the gun's grip point, a jig's two weld positions, the weld
// position on a part in a jig, and a plain position; and the choice among
// them by the clicked object's type and part.

#include "sim3d/kinematics/robot_entry.h"
#include "sim3d/robots/robot_equipment_hooks.h"

namespace ko3d {

enum class WeldTargetRule { Gun, JigFirst, JigSecond, Part, Plain };

// A target in the host's coordinates (x = -scene x, y = scene z,
// z = -scene y) with the tool's pitch and roll in degrees.
struct WeldPose {
    RwV3d host{};
    float pitch = 0, roll = 0;
};

// The rule's target on an object for the robot; false when the object has
// no record (or, for the gun rule, no gun).
bool WeldTargetPose(SimWindowContext& context, WeldTargetRule rule, RwClump object, const RobotEntry& robot,
                    WeldPose& out);
// The send action's hook: the rule the clicked object and part choose,
// as a scene point; 0 when no rule applies.
int WeldTargetOfClick(SimWindowContext& context, RwClump object, RwClump hitPart, WeldTarget& out);

}  // namespace ko3d
