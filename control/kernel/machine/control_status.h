#pragma once
// What the windows read of the machine, copied out of the control record.
//
// Two snapshots, by the thread that takes them. ControlLiveStatus holds only
// words that are safe to read while the run thread writes the record:
// atomics (the axis count, which a verify run lowers, and the override
// factors among them) and numbers of the configuration (set before any
// thread starts); the readout thread and the observers take it on every
// cycle. ControlStatus adds the axes, positions and offsets, read
// under the position lock; the user-interface thread takes it.

#include <array>
#include <cstdint>
#include <vector>

#include "control/kernel/core/control_flags.h"

struct ControlContext;

struct ControlLiveStatus {
    // The record's atomics.
    uint8_t kind = KIND_NONE;  // ControllerKind
    uint32_t runFlags = 0;
    uint32_t capabilities = 0;
    uint32_t state = 0;        // StateWord
    uint32_t optionFlags = 0;  // see OPTION_NO_ZERO_CONFIRM
    uint32_t interlocks = 0;
    uint32_t spindleFlags = 0;
    uint8_t motionFlags = 0;
    bool metric = false;
    double linearFeed = 0;
    double spindleSpeed = 0;
    uint8_t limitMask = 0;
    uint8_t negLimitMask = 0;
    uint8_t stopCode = STOP_NONE;
    int32_t line = 0;
    int32_t pass = 0;
    int32_t inSubprogram = 0;
    int32_t currentTool = 0;
    int32_t activeSystem = 0;
    int32_t partsCount = 0;
    int32_t lastPartEnd = 0;
    int32_t runStartTime = 0;

    // The configuration.
    int axisCount = 0;
    char axisLetters[5] = {};
    std::array<char, 4> axisIds{};  // each axis's own letter ("ID")
    double rapidFeed = 0;
    double maxFeed = 0;
    double minFeed = 0;
    double minDist = 0;
    double dpi = 0;
    double maxSpindleSpeed = 0;
    double minSpindleSpeed = 0;
    int32_t coordSystemCount = 0;
    std::array<uint8_t, 32> quadrantAxes{};
    std::array<uint8_t, 32> quadrantNeg{};

    // The override factors.
    double feedOverride = 0;
    double spindleOverride = 0;
    double jogOverride = 0;

    bool HasRunFlags(uint32_t mask) const { return (runFlags & mask) != 0; }
    bool HasCapability(uint32_t mask) const { return (capabilities & mask) != 0; }
};

struct AxisStatus {
    char letter = 0;
    double position = 0;  // machine position
    double stroke = 0;
    double softLimitNeg = 0;
    double softLimitPos = 0;
    bool homeNegative = false;  // "HomeNegDir"
};

using AxisVector = std::array<double, 4>;

struct ControlStatus : ControlLiveStatus {
    std::array<AxisStatus, 4> axes{};  // the first axisCount are the machine's
    AxisVector positionShift{};
    AxisVector g92Offset{};
    AxisVector backlash{};
    double backlashFeed = 0;
    // The jog panel's settings, written on the user-interface thread.
    uint8_t continuousJog = 0;
    double jogStep = 0;
    std::vector<AxisVector> workOffsets;  // entry 0 all zero

    // The machine positions of the first four axes (0 beyond axisCount).
    AxisVector Positions() const;
};

// A null context gives the default values.
ControlLiveStatus ctl_live_status(const ControlContext* ctx);
// On the user-interface thread: takes the position lock.
ControlStatus ctl_status(const ControlContext* ctx);
