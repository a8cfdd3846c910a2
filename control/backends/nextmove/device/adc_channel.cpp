/*
 * Turns raw analog samples into conditioned values or digital inputs. Each Update takes one
 * sample; the averaging kinds add samples up and act only when a batch or a time window is full,
 * so state lives between calls. Reset has to succeed before the first Update, since it rejects
 * settings that would divide by zero or index out of range and works out the filter's upper band.
 */
#include "control/backends/nextmove/device/adc_channel.h"

#include <cstdlib>

#include "platform/time/clock.h"

namespace nextmove {

namespace {

template <typename T>
std::unique_ptr<ADCRaw> clone_settings(const T& from) {
    // The copy brings half-filled sums and rings along, which Reset then clears.
    auto copy = std::make_unique<T>(from);
    copy->Reset();
    return copy;
}

}  // namespace

void ADCRaw::Update(uint16_t values[kAnalogSlots], BitSet512& changed, BitSet512&) {
    const uint16_t reading = values[channel];
    if (values[mapTo] == reading) return;
    values[mapTo] = reading;
    changed.Set(mapTo, true);
}

std::unique_ptr<ADCRaw> ADCRaw::Clone() const { return clone_settings(*this); }

bool ADCRaw::Reset() { return ChannelValid() && TargetIsValueSlot(); }

void ADCBinary::Update(uint16_t values[kAnalogSlots], BitSet512&, BitSet512& inputs) {
    sum_ += values[channel];
    if (++count_ < samples) return;
    const uint32_t average = sum_ / samples;
    sum_ = 0;
    count_ = 0;
    // Between the two levels the input keeps its state: with the default 1000 and 1048, an average
    // of 1020 changes nothing.
    if (average >= onLevel)
        inputs.Set(mapTo, true);
    else if (average <= offLevel)
        inputs.Set(mapTo, false);
}

std::unique_ptr<ADCRaw> ADCBinary::Clone() const { return clone_settings(*this); }

bool ADCBinary::Reset() {
    sum_ = 0;
    count_ = 0;
    return ChannelValid() && TargetIsInput() && samples > 0;
}

void ADCFiltered::Update(uint16_t values[kAnalogSlots], BitSet512& changed, BitSet512&) {
    sum_ += values[channel];
    if (++count_ < samples) return;
    const int32_t average = static_cast<int32_t>(sum_ / samples);
    sum_ = 0;
    count_ = 0;
    int32_t c = average - minimum;
    if (c < 0) c = 0;
    if (c > span) c = span;
    // Splits the span into steps + 1 bands. With the defaults, c = 1000 lies in band 22 * 1000 /
    // 2047 = 10, which gives the target 100 * 10 / 21 = 47.
    const int32_t h = (steps + 1) * c / span;
    int32_t target = range * h / steps;
    const int32_t current = static_cast<int32_t>(values[mapTo]) - origin;
    if (current == target) return;
    const int32_t r = c - h * span / (steps + 1);
    // Hysteresis at the band edges: c = 940 is 10 counts into band 10, within the deadband of 20,
    // so a value still at band 9's 42 stays. The next test does the same near the upper edge for a
    // value from the band above.
    if (r <= deadband && current == range * (h - 1) / steps) return;
    if (r >= upperBand_ && current == range * (h + 1) / steps) return;
    if (range > origin) {
        if (target > range) target = range;
    } else if (target < range) {
        target = range;
    }
    values[mapTo] = static_cast<uint16_t>(origin + target);
    changed.Set(mapTo, true);
}

std::unique_ptr<ADCRaw> ADCFiltered::Clone() const { return clone_settings(*this); }

bool ADCFiltered::Reset() {
    sum_ = 0;
    count_ = 0;
    // Tested first because both are divisors, here or in Update. The default upper band is 2047 /
    // 21 - 20 = 77.
    if (steps == 0 || span == 0) return false;
    upperBand_ = span / steps - deadband;
    return ChannelValid() && TargetIsValueSlot() && samples > 0 && deadband < upperBand_;
}

void ADCSteadyState::Update(uint16_t values[kAnalogSlots], BitSet512&, BitSet512& inputs) {
    const uint32_t now = platform::tick_count();
    ++windowCount_;
    windowSum_ += values[channel];
    if (windowStarted_ && !platform::tick_not_before(now, windowEnd_)) return;
    const uint32_t average = windowSum_ / windowCount_;
    windowSum_ = 0;
    windowCount_ = 0;
    windowStarted_ = true;
    windowEnd_ = now + windowMs;
    // The slot about to be overwritten holds the average from ringSize windows ago, about one
    // second with the defaults. After a reset it is 0, so a level of 2000 reads as unsteady for
    // the first ten windows.
    bool steady = std::abs(static_cast<int32_t>(average) - ring_[ringPos_]) <= tolerance;
    ring_[ringPos_] = static_cast<uint16_t>(average);
    ringPos_ = static_cast<uint16_t>((ringPos_ + 1) % ringSize);
    if (average < lowestValid || average > highestValid) steady = false;
    inputs.Set(mapTo, steady);
}

std::unique_ptr<ADCRaw> ADCSteadyState::Clone() const { return clone_settings(*this); }

void ADCSteadyState::ClearState() {
    windowStarted_ = false;
    windowEnd_ = 0;
    ringPos_ = 0;
    for (uint16_t& entry : ring_) entry = 0;
    windowSum_ = 0;
    windowCount_ = 0;
}

bool ADCSteadyState::Reset() {
    ClearState();
    return ChannelValid() && TargetIsInput() && ringSize > 0 && ringSize < 20 && lowestValid < highestValid;
}

std::unique_ptr<ADCRaw> make_adc_channel(int type) {
    switch (type) {
    case ADC_RAW: return std::make_unique<ADCRaw>();
    case ADC_FILTERED: return std::make_unique<ADCFiltered>();
    case ADC_BINARY: return std::make_unique<ADCBinary>();
    case ADC_STEADY: return std::make_unique<ADCSteadyState>();
    default: return nullptr;
    }
}

}  // namespace nextmove
