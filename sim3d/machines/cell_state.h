#pragma once
// What a cell window keeps for its robots, machines and controllers beside
// its render context: the robot table with its task list, the robot or
// machine of each controller slot, the slots' accepted joint values and the
// digital channel tables. One set per render window, made on first use and
// dropped with the window.

#include <array>
#include <cstdint>
#include <vector>

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/kinematics/robot_entry.h"

namespace ko3d {

// Controllers and robot slots 1..25 (0 unused).
inline constexpr int kControllerSlots = 26;
inline constexpr int kChannelsPerController = 17;
inline constexpr int kJointStoreSize = 12;

enum ChannelState : std::int32_t { kChannelOff = 0, kChannelOn = 1, kChannelUndefined = 2 };

using ChannelAction = short (*)(SimWindowContext& context, RwClump object, int value);

struct DigitalChannel {
    RwClump indicator = 0;  // the panel's lamp, none without a panel
    std::int32_t state = kChannelUndefined;
    RwClump object = 0;
    std::int16_t type = 0;
    ChannelAction action = nullptr;
    std::int32_t inverted = 0;  // outputs only
};

struct ControllerChannels {
    std::int16_t count = 0;
    std::array<DigitalChannel, kChannelsPerController> inputs{};
    std::array<DigitalChannel, kChannelsPerController> outputs{};
};

// An extra axis of a robot (a slide, a rotary table, a conveyor, an XY
// table): its action is handed the change of its joint value, not the value.
using AxisAction = short (*)(SimWindowContext& context, RwClump device, std::int32_t delta);
struct ExtraAxis {
    std::int32_t last = 0;
    RwClump object = 0;
    AxisAction action = nullptr;
};
inline constexpr int kExtraAxesPerSlot = 13;
// Probe vertices of the fitted grippers: fingers 0..15, wrist 16, 17, hand
// 18..21, welding gun 22, 23.
inline constexpr int kImpactSlots = 24;

// A sensor's camera, in the order the sensors were built; the sensor's
// colour and material say which parts it sees, channel -1 drives no input.
struct SensorCamera {
    RwClump sensor = 0;
    RwCamera camera = 0;
    std::int32_t color = -1;
    std::int32_t material = -1;
    int channel = -1;
};

struct CellState {
    RobotTable robots;
    std::array<RwClump, kControllerSlots> slotClumps{};  // the robot or machine of each controller
    std::array<std::array<std::int32_t, kJointStoreSize>, kControllerSlots> jointStore{};
    std::array<ControllerChannels, kControllerSlots> channels{};
    const std::int32_t* cncValues = nullptr;  // the CNCSETPOS values being carried out

    // Robots: the extra axes of each slot by joint index, the values of the
    // last JOINT command (the impact tests tell a moved robot by them), the
    // fitted grippers' probe vertices and the settle test of a part set down.
    std::array<std::array<ExtraAxis, kExtraAxesPerSlot>, kControllerSlots> extraAxes{};
    std::array<std::int32_t, 16> commandJoints{};
    int commandSlot = 0;  // the slot of the last JOINT command, 0 before one
    std::array<std::int32_t, kImpactSlots> impactSlots{};
    RwClump partUnderTest = 0;  // a gravity feeder's next part, waiting out of sight
    bool partTouches = false;
    bool liftPending = false;
    std::vector<SensorCamera> sensors;  // their cameras are destroyed with the list
};

CellState& cell_state(SimWindowContext& context);
// Clears the per-robot and per-controller state: slots empty, joint stores
// zero, every channel undefined, queued tasks dropped, sensor cameras gone.
void ResetRobotTasks(SimWindowContext& context);
// Drops the window's state with the window.
void ForgetCellState(SimWindowContext& context);

}  // namespace ko3d
