#pragma once
// The NextMove device's configuration record: what the loader reads from the
// machine settings and `CNM::Configure` writes to the card. Copying the
// record clones its analog conditioners, so a copy never shares them.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "control/backends/nextmove/device/adc_channel.h"
#include "control/kernel/core/bitset512.h"

namespace nextmove {

inline constexpr int kCardAxes = 8;
using AxisRow = std::array<float, kCardAxes>;

struct NMConfigFields {
    int32_t cardAxisCount = 0;
    AxisRow spu{};
    AxisRow invert{};  // per card axis: 1 when its "SPU" was negative
    AxisRow kp{}, ki{}, kd{}, intRange{}, accel{}, decel{}, followErr{}, kv{}, kvff{};
    AxisRow maxFeed{};
    int32_t outMap[512] = {};
    int32_t inMap[512] = {};
    uint8_t canInNodes[4] = {}, canOutNodes[4] = {}, canInTypes[4] = {}, canOutTypes[4] = {};
    BitSet512 inputInvert, outputInvert, resetOutputs;
    int32_t moveBufferSize = 64;
    int32_t activeInLevel = 0x7BBD80;
    int32_t activeOutLevel = 0xFFD;
    int32_t minSpindleSpeed = 0, minSpindleOutput = 16000, maxSpindleSpeed = 0, maxSpindleOutput = 1;
    int16_t servoUpdateTime = 500;
    int32_t spindlePWMFreq = 16000;
    int16_t closedLoopSpindle = 0;
    int32_t compMode[kCardAxes] = {};  // per logical axis: 1 or 2 with a lead-screw table
    int32_t adcModes[8] = {};
    int32_t spindleOverloadTime = 5000, spinUpTime = 0, flags = 0, spindleStopDelay = 0;
    int32_t powerDelayAmps = 1000, powerDelaySpindle = 1500, defaultErrorInput = 116;

    // The ten rows that follow the axis map when a spindle axis is inserted.
    std::array<AxisRow*, 10> MotionRows() {
        return {&spu, &kp, &ki, &kd, &intRange, &accel, &decel, &followErr, &kv, &kvff};
    }
};

struct NMConfig : NMConfigFields {
    std::vector<std::unique_ptr<ADCRaw>> adc;  // in list order

    NMConfig() = default;
    NMConfig(const NMConfig& other) : NMConfigFields(other) { CloneChannels(other); }
    NMConfig& operator=(const NMConfig& other) {
        if (this != &other) {
            NMConfigFields::operator=(other);
            CloneChannels(other);
        }
        return *this;
    }
    NMConfig(NMConfig&&) = default;
    NMConfig& operator=(NMConfig&&) = default;

private:
    void CloneChannels(const NMConfig& other) {
        adc.clear();
        for (const auto& channel : other.adc) adc.push_back(channel->Clone());
    }
};

}  // namespace nextmove
