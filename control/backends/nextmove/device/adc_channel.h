#pragma once
// Analog input conditioners of the NextMove device: each turns one of the
// card's eight analog channels into a conditioned value (override knobs) or
// a digital input (pressure switch, settled level). The device calls every
// conditioner once after each read of the channels, on its polling thread.

#include <cstdint>
#include <memory>

#include "control/kernel/core/bitset512.h"

namespace nextmove {

// The device's analog values: channels 0-7 as read, then the feed (8) and
// spindle (9) override values that conditioners produce.
inline constexpr int kAnalogSlots = 10;
inline constexpr int kAnalogFeedSlot = 8;
inline constexpr int kAnalogSpindleSlot = 9;

enum AdcType : uint8_t { ADC_RAW = 1, ADC_FILTERED = 2, ADC_BINARY = 3, ADC_STEADY = 4 };

class ADCRaw {
public:
    virtual ~ADCRaw() = default;
    // Consumes one sample of the channel.
    virtual void Update(uint16_t values[kAnalogSlots], BitSet512& changed, BitSet512& inputs);
    // A copy of the settings with a cleared state.
    virtual std::unique_ptr<ADCRaw> Clone() const;
    // Clears the state; false when the settings cannot work.
    virtual bool Reset();

    uint8_t channel = 0;
    uint8_t type = ADC_RAW;
    int32_t mapTo = 0;

protected:
    bool TargetIsValueSlot() const { return mapTo >= 0 && mapTo < kAnalogSlots; }
    // Input 511 is the machine-power bit the device computes itself.
    bool TargetIsInput() const { return mapTo >= 0 && mapTo < 511; }
    bool ChannelValid() const { return channel < 8; }
};

class ADCBinary : public ADCRaw {
public:
    ADCBinary() { type = ADC_BINARY; }
    void Update(uint16_t values[kAnalogSlots], BitSet512& changed, BitSet512& inputs) override;
    std::unique_ptr<ADCRaw> Clone() const override;
    bool Reset() override;

    uint16_t offLevel = 1000;
    uint16_t onLevel = 1048;
    uint16_t samples = 3;

private:
    uint16_t count_ = 0;
    uint32_t sum_ = 0;  // 32 bits: 17 full-scale readings overflow 16
};

class ADCFiltered : public ADCRaw {
public:
    ADCFiltered() { type = ADC_FILTERED; }
    void Update(uint16_t values[kAnalogSlots], BitSet512& changed, BitSet512& inputs) override;
    std::unique_ptr<ADCRaw> Clone() const override;
    bool Reset() override;

    uint16_t minimum = 0;
    uint16_t span = 2047;
    uint16_t steps = 21;
    uint16_t deadband = 20;
    uint16_t origin = 0;
    int32_t range = 100;
    uint16_t samples = 3;

private:
    int32_t upperBand_ = 0;
    uint16_t count_ = 0;
    uint32_t sum_ = 0;
};

class ADCSteadyState : public ADCRaw {
public:
    ADCSteadyState() { type = ADC_STEADY; }
    void Update(uint16_t values[kAnalogSlots], BitSet512& changed, BitSet512& inputs) override;
    std::unique_ptr<ADCRaw> Clone() const override;
    bool Reset() override;

    uint16_t lowestValid = 0;
    uint16_t highestValid = 4096;
    uint16_t tolerance = 30;
    uint16_t windowMs = 100;
    uint16_t ringSize = 10;

private:
    void ClearState();
    // A cleared window end is due at once; a wrap-aware compare with 0 would
    // hold the first window open for half the tick range.
    bool windowStarted_ = false;
    uint32_t windowEnd_ = 0;
    uint16_t ringPos_ = 0;
    uint16_t ring_[20] = {};
    uint32_t windowSum_ = 0;
    uint32_t windowCount_ = 0;
};

// A new conditioner of the kind (1-4); null for another value.
std::unique_ptr<ADCRaw> make_adc_channel(int type);

}  // namespace nextmove
