#pragma once
// The stepper back-end's settings record, gathered from the machine
// settings by load_pv_config and copied into the device as a whole.

#include <array>
#include <cstdint>

#include "control/backends/shared/io_map.h"
#include "control/kernel/core/bitset512.h"

namespace stepper {

using AxisRow = std::array<double, 4>;

struct PVConfig {
    int axisCount = 3;
    AxisRow spu{};
    AxisRow maxFeed{};
    int microSteps = 8;
    int resonanceAxes = 0;
    AxisRow minResFeed{};
    AxisRow maxResFeed{};
    AxisRow accel{};
    AxisRow baseFeed{};
    int32_t outMap[kIoMapEntries] = {};
    int32_t inMap[kIoMapEntries] = {};
    BitSet512 inputInvert;
    BitSet512 outputInvert;
    BitSet512 resetOutputs;
    uint64_t activeInLevel = ~0ull;
    uint64_t activeOutLevel = ~0ull;
    int minSpindleSpeed = 0;
    int minSpindleValue = 16000;
    int maxSpindleSpeed = 0;
    int maxSpindleValue = 1;
    int spindleOverloadMs = 5000;
    int spinUpMs = 0;
    int powerDelayAmpsMs = 500;
    int motorEnableDelayMs = 250;
    // [PVConfig] "ATCAxisType": 0 none; else 1 plus the ATCFLAGS of a turret
    // driven as an extra axis (1 fixed axis, 2 with encoder).
    int atcAxisType = 0;
};

}  // namespace stepper
