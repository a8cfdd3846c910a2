#pragma once
// The production line's robot table: registering the robots a line file
// loads, queueing their timed moves and gripper or part actions, and the
// timer step that runs the due ones strictly in list order.

#include <functional>

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/line/line_state.h"

namespace ko3d {

// What the transfers and processes do for a node that is not a motion;
// each returns 1 when something visible changed. Empty until installed.
struct CimNodeActions {
    std::function<int(SimWindowContext&, CimRobotEntry&, CimMoveNode&)> grip, place, takeTool, returnTool;
    // One step of a running welding process: 1 when anything moved.
    std::function<int(SimWindowContext&, CimRobotEntry&)> stepContinuousWeld;
};
CimNodeActions& cim_node_actions();

// 1 when registered; 0 for a type without a kinematics row or a full table.
int RegisterCimRobot(SimWindowContext& context, RwClump robot, const koObjectData& record);
CimRobotEntry* FindCimRobotEntry(SimWindowContext& context, RwClump robot);

int AddCimMove(SimWindowContext& context, CimRobotEntry& entry, const float values[5], float amount,
               std::uint32_t timeKey);
int AddCimMoveCarrying(SimWindowContext& context, CimRobotEntry& entry, const float values[5], float amount,
                       std::uint32_t timeKey, RwClump carried);
int AddCimGripperAction(SimWindowContext& context, CimRobotEntry& entry, int kind, float angle,
                        const float position[3], RwClump object, RwClump newParent, std::uint32_t timeKey);
int AddCimPartAction(SimWindowContext& context, CimRobotEntry& entry, int kind, RwClump object,
                     std::uint32_t timeKey);
// For the current render window; nothing for a clump without an entry.
int AddCimMoveForClump(RwClump robot, const float values[5], float amount, std::uint32_t timeKey);

// A node is due once its key lies before now (wrap-safe), or at once for 0.
bool CimNodeDue(std::uint32_t timeKey, std::uint32_t now);
// The mode-3 timer step of the robots: 1 when something visible changed.
int StepCim(SimWindowContext& context);

// Applies one motion node to the entry's links, by the entry's kind.
int ApplyCimMoveNode(CimRobotEntry& entry, const CimMoveNode& node);

}  // namespace ko3d
