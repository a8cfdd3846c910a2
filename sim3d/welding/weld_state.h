#pragma once
// What a render window keeps for welding: the operator's settings and their
// check, the welding equipment found or built when the cell was loaded, the
// process state and the beads laid; and the bead characteristic table.

#include <array>
#include <cstdint>
#include <vector>

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/robots/gripper_motion.h"

namespace ko3d {

struct WeldSettings {
    std::int32_t voltageTap = 2;
    std::int32_t shieldingGas = 1;
    std::int32_t wireSpeed = 45;
    std::int32_t wireDiameter = 0;
    std::int32_t valid = 0;
    std::array<std::array<std::int32_t, 2>, 4> wireSpeedRanges{{{25, 85}, {25, 85}, {25, 85}, {25, 85}}};
    float distanceMin = 0.0f, distanceMax = 0.1f;
    std::int32_t processState = 1;  // 1 idle, 2 welding
};

// One bead segment; the host gets it as a 36-byte record (WeldNodeRecord).
struct WeldNode {
    RwClump bead = 0;
    std::int32_t index = 0;  // tag minus 3001
    std::int32_t shape = 0;
    std::int32_t shieldingGas = 0;
    std::int32_t wireSpeed = 0;
    std::int32_t wireDiameter = 0;
    std::int32_t voltageTap = 0;
    std::int32_t travelSpeed = 0;
};

struct WeldEquipment {
    RwClump machine = 0, gun = 0, stand = 0, flames = 0, wire = 0, holder = 0;
    RwClump hoseVertical = 0, hoseJoint = 0, hoseBoom = 0;
    float hoseRestLength = 0;
    RwClump machineTorch = 0, machineConnector = 0, gunTip = 0, gunBody = 0, gunConnector = 0;
    int standHook = 0;        // the stand's hook vertex
    int flangeToolPoint = 0;  // the tool point's vertex on the robot's flange
};

struct WeldState {
    WeldSettings settings;
    WeldEquipment equipment;
    float travelSpeed = 0;
    bool running = false;
    bool cellReady = false;
    int idleCounter = 0;
    int idleLimit = 40;
    RwClump weldedPart = 0;  // the root of the welded group being welded
    RwClump selectedBead = 0;
    std::vector<WeldNode> beads;
    RwCamera camera = 0;
    RwMatrix matrix = 0;
};

// The window's state, made on first use with its 100 x 100 weld camera.
WeldState& weld_state(SimWindowContext& context);
void ForgetWeldState(SimWindowContext& context);
// Scene reset: the beads' nodes go (the bead clumps go with the scene), and
// the equipment is forgotten.
void FreeWeldNodes(SimWindowContext& context);

// Process-wide: the tag of the next bead, the last weld point and radius.
struct WeldTrail {
    std::int32_t beadCounter = kFirstWeldBeadTag;
    RwV3d lastPoint{};
    float lastRadius = 0;
};
WeldTrail& weld_trail();
// The beads' tags, which the robots' height probe looks through.
inline constexpr std::int32_t kFirstBeadTag = kFirstWeldBeadTag;
inline constexpr std::int32_t kBeadLimit = kLastWeldBeadTag + 1;

struct WeldCharacteristic {
    float width = 0;  // mm
    int shape = 0;    // 1..3
    int fusion = 0;
};
// The bead of a voltage tap (1..4), wire speed and travel speed (rounded);
// false for a tap without a row.
bool WeldCharacteristicOf(int voltageTap, int wireSpeed, int travelSpeed, WeldCharacteristic& out);

// The 36-byte record the host's WeldCharacteristic call reads: the bead as
// a 32-bit clump id, the numbers, and a next field of no meaning.
struct WeldNodeRecord {
    std::uint32_t bead;
    std::int32_t index, shape, shieldingGas, wireSpeed, wireDiameter, voltageTap, travelSpeed;
    std::uint32_t next;
};
static_assert(sizeof(WeldNodeRecord) == 36);

}  // namespace ko3d
