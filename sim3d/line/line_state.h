#pragma once
// What a production-line window keeps beside its render context: the
// settings of its line file (move steps, approach points and angles, the
// command log) and the robot table with each robot's list of timed moves.
// One set per render window, made on first use.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// A robot registers only while fewer than this many are.
inline constexpr int kMaxLineRobots = 24;
inline constexpr int kLineRobotSlots = 25;

enum CimNodeKind : std::int32_t {
    kCimMotion = 0,
    kCimGrip = 1,
    kCimPlace = 2,
    kCimMotionCarrying = 3,
    kCimTakeTool = 4,
    kCimReturnTool = 5,
    kCimShowPart = 6,
    kCimHidePart = 7,
    kCimWeldStationLink = 8,
};

struct CimMoveNode {
    std::int32_t kind = kCimMotion;
    float values[5] = {};  // joint changes of a motion
    float amount = 0;      // slide change, or the pneumatic station's arm
    float angle = 0;       // approach angle of a gripper action, degrees
    float position[3] = {};
    RwClump object = 0;
    RwClump newParent = 0;
    std::uint32_t timeKey = 0;  // tick count from which the node is due; 0 at once
    RwClump carried = 0;        // object carried by a kind-3 motion
};

struct CimRobotEntry {
    RwClump robot = 0;
    RwClump links[5] = {};  // moved by joints 1..5; the last is the gripper part
    RwClump basePart = 0;   // moved by a linear slide
    float approachAngle = 0;
    std::int16_t gripperOpen = 1;  // 0 while holding
    float joints[5] = {};          // degrees, or metres for travelling joints
    float slidePosition = 0;
    float baseOrigin[3] = {};
    std::int16_t kinematicsRow = 0;
    std::int32_t timePerMove = 0;  // ms
    std::int32_t baseTimePerMove = 0;
    std::deque<CimMoveNode> moves;
    std::int16_t continuousProcess = 0;
};

struct CimRobotTable {
    std::array<CimRobotEntry, kLineRobotSlots> entries;
    std::int32_t count = 0;
};

struct ApproachPoint {
    char name[12] = {};  // at most 11 characters
    float delta[3] = {};
};
struct ApproachAngleItem {
    char name[12] = {};
};

struct LineState {
    float renderSteps = 1;
    float gripperSteps = 1;
    float generalApproachAngle = 0;
    float generalApproachHeight = 0;
    std::vector<ApproachPoint> abovePoints;
    std::vector<ApproachAngleItem> approachAngles;
    std::int16_t commandLog = 0;
    std::string commandLogFile;
    CimRobotTable robots;
};

LineState& line_state(SimWindowContext& context);
// The robot table empty again (the file's settings stay).
void ClearLineRobots(SimWindowContext& context);
void ForgetLineState(SimWindowContext& context);

}  // namespace ko3d
