#pragma once
// The settings of the networked back-end ("SCConfig" and "Settings").

#include <cstdint>

#include "control/backends/shared/io_map.h"
#include "control/kernel/core/bitset512.h"

struct ControlContext;

namespace networked {

struct SCConfig {
    int32_t axisCount = 3;
    // The lathe edition's blocks: arcs without their plane code.
    bool latheBlocks = false;
    double stepsPerUnit[4] = {};
    double maxFeed[4] = {};
    double axisAccel[4] = {};
    uint8_t homeInputOnly[4] = {};
    uint8_t hardwareSoftLimits = 0;
    int32_t stepsPerRev[4] = {};
    int32_t outMap[kIoMapEntries] = {};
    int32_t inMap[kIoMapEntries] = {};
    BitSet512 inputInvert, outputInvert, outputReset;
    int32_t spindleMin = 0, spindleMax = 0;
    int32_t spindleAtSpeedDelay = 0;
    int32_t spindleFlags = 0;
    int32_t spindleStopDelay = 0;
    int32_t powerDelayAmps = 500;
    int32_t motorEnableDelay = 250;
    int32_t powerDelaySpindle = 0;
    double defaultAccel = 39.37007874015748;
    double maxAccel = 39.37007874015748;
    int32_t homeMode[4] = {5, 5, 5, 5};
    uint32_t capabilityFlags = 0;
};

// A home mode outside 1..31 becomes 5.
int32_t sanitize_home_mode(long value);
// The queue capacity from "QueueBufferSize": below 2 a ring holds nothing,
// so such a value becomes 2.
int32_t sanitize_queue_size(long value);

// Fills `config` from the settings of the machine and the context.
void load_sc_config(const ControlContext* ctx, SCConfig& config);

}  // namespace networked
