#pragma once
// What a cell window keeps for its robots, machines and controllers beside
// its render context: the robot table with its task list, the robot or
// machine of each controller slot, the slots' accepted joint values and the
// digital channel tables. One set per render window, made on first use and
// dropped with the window.

#include <array>
#include <cstdint>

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

struct CellState {
    RobotTable robots;
    std::array<RwClump, kControllerSlots> slotClumps{};  // the robot or machine of each controller
    std::array<std::array<std::int32_t, kJointStoreSize>, kControllerSlots> jointStore{};
    std::array<ControllerChannels, kControllerSlots> channels{};
    const std::int32_t* cncValues = nullptr;  // the CNCSETPOS values being carried out
};

CellState& cell_state(SimWindowContext& context);
// Clears the per-robot and per-controller state: slots empty, joint stores
// zero, every channel undefined, queued tasks dropped.
void ResetRobotTasks(SimWindowContext& context);
// Drops the window's state with the window.
void ForgetCellState(SimWindowContext& context);

}  // namespace ko3d
