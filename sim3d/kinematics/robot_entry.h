#pragma once
// One registered robot or CNC machine of a cell window and the window's
// table of them. The motion code reaches a machine's or robot's moving parts
// through the entry's link slots, resolved once from its kinematics row.

#include <array>
#include <cstdint>

#include "sim3d/render/rwl.h"

namespace ko3d {

struct MovementNode;

struct RobotEntry {
    RwClump clump = 0;               // the object's root clump: the key of the table
    std::array<RwClump, 6> links{};  // link k of joint k at index k - 1
    RwClump base = 0;                // the part of the row's first tag
    std::int16_t kinematicsIndex = -1;
    std::int16_t jointCount = 0;
    std::int32_t slideJoint = 0;
    MovementNode* taskList = nullptr;  // only the first entry's list is used
    std::array<RwClump, 4> fingers{};
    RwClump grippedObject = 0;
    std::int32_t weldGun = 0;
    std::int16_t gripperKind = 0;
    char graspProbes[6] = {};
    std::int32_t gripperLimit = 0;
    std::int32_t gripperOpening = 0;
    // The vertex of link j - 1 at the tool point of the fitted gripper; each
    // robot keeps its own, so several robots with different grippers agree.
    std::int32_t toolPointVertex = 1;
    // The first of the five grasp probes on each finger: vertex 9 on
    // fingers of eight vertices, past the finger's own on any other.
    std::int32_t graspVertex = 9;
};

// The table holds 25 slots; at most 24 are in use at a time.
inline constexpr int kRobotSlots = 25;
inline constexpr int kMaxRobots = 24;

struct RobotTable {
    std::array<RobotEntry, kRobotSlots> entries{};
    std::int32_t count = 0;
};

}  // namespace ko3d
