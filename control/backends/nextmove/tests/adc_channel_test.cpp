// The analog conditioners on their own: hysteresis, filtered steps, steady
// windows, and the settings they refuse.
#include <gtest/gtest.h>

#include "control/backends/nextmove/device/adc_channel.h"
#include "platform/time/clock.h"

namespace nextmove {
namespace {

// Stands in for the device's analog slots and bit images. The contents last as long as the bench,
// and feed never clears them, so a bit set by one feed is still there at the next unless Update
// changes it.
struct Bench {
    uint16_t values[kAnalogSlots] = {};
    BitSet512 changed, inputs;
    void feed(ADCRaw& channel, uint16_t reading, int times) {
        for (int i = 0; i < times; ++i) {
            // Stored anew for each sample because Update may write its own result into the same
            // array.
            values[channel.channel] = reading;
            channel.Update(values, changed, inputs);
        }
    }
};

TEST(AnalogBinary, KeepsItsStateBetweenTheLevels) {
    ADCBinary binary;
    binary.channel = 2;
    binary.mapTo = 3;
    ASSERT_TRUE(binary.Reset());
    Bench bench;
    struct Step {
        uint16_t reading;
        bool expected;
    };
    // 1020 appears twice with opposite results: it lies between the two levels, so the output
    // stays off when coming from off and on when coming from 1048. Three readings per step
    // complete one sum.
    for (const Step& step : {Step{1020, false}, Step{1048, true}, Step{1020, true}, Step{1000, false}}) {
        bench.feed(binary, step.reading, 3);
        EXPECT_EQ(bench.inputs.Test(3), step.expected) << step.reading;
    }
}

TEST(AnalogBinary, SumsFullScaleReadingsWithoutWrapping) {
    ADCBinary binary;
    binary.mapTo = 7;
    // 17 is the smallest count that overflows: 16 x 4095 = 65520 still fits, 17 x 4095 = 69615
    // does not. A 16-bit sum would keep 4079, an average of about 239, far below the level that
    // switches the output on.
    binary.samples = 17;
    ASSERT_TRUE(binary.Reset());
    Bench bench;
    bench.feed(binary, 4095, 17);  // 17 x 4095 does not fit 16 bits
    EXPECT_TRUE(bench.inputs.Test(7));
}

TEST(AnalogFiltered, FullScaleReadingIsLimitedToTheRange) {
    ADCFiltered filtered;
    filtered.channel = 0;
    filtered.mapTo = kAnalogFeedSlot;
    ASSERT_TRUE(filtered.Reset());
    Bench bench;
    bench.feed(filtered, 2047, 3);
    EXPECT_EQ(bench.values[kAnalogFeedSlot], 100);
    // The changed bit is numbered by the target slot, not by the channel that was sampled.
    EXPECT_TRUE(bench.changed.Test(kAnalogFeedSlot));
}

// The three feeds build on each other: what 1030 gives depends on the step held since 1000.
// Without the deadband, noise around a boundary would make the value jump between 47 and 52.
TEST(AnalogFiltered, StaysOnAStepInsideTheDeadband) {
    ADCFiltered filtered;
    filtered.mapTo = kAnalogSpindleSlot;
    ASSERT_TRUE(filtered.Reset());
    Bench bench;
    bench.feed(filtered, 1000, 3);  // step 10 -> 47
    EXPECT_EQ(bench.values[kAnalogSpindleSlot], 47);
    bench.feed(filtered, 1030, 3);  // just over the boundary of step 11, inside the deadband
    EXPECT_EQ(bench.values[kAnalogSpindleSlot], 47);
    bench.feed(filtered, 1100, 3);
    EXPECT_EQ(bench.values[kAnalogSpindleSlot], 52);
}

TEST(AnalogSteadyState, BecomesSteadyOnlyAgainstAnAverageTenWindowsOld) {
    platform::ManualClock clock(1000, false);
    platform::ScopedClock scoped(clock);
    ADCSteadyState steady;
    steady.mapTo = 40;
    steady.lowestValid = 100;
    ASSERT_TRUE(steady.Reset());
    Bench bench;
    int firstSteady = -1;
    // Each pass gives one sample and then moves the clock on by a window. Windows 0 to 9 only fill
    // the ring; window 10 is the first with an average ten windows old to compare with. The limit
    // of 12 ends the loop if the bit never comes.
    for (int window = 0; window < 12 && firstSteady < 0; ++window) {
        bench.feed(steady, 2000, 1);
        if (bench.inputs.Test(40)) firstSteady = window;
        clock.advance(100);
    }
    EXPECT_EQ(firstSteady, 10);
}

// A cleared channel's first window closes on its first sample, wherever the
// 32-bit tick count stands; later windows follow it across the wrap.
TEST(AnalogSteadyState, FirstWindowIsDueAtOnceWhateverTheTickCount) {
    // The second start is 2^31 + 5000, where a signed 32-bit difference from tick 0 is negative.
    // The third is 64 ticks before the wrap, so the first advance of 100 takes the 32-bit count to
    // 36.
    for (const uint64_t start : {uint64_t{1000}, uint64_t{0x80001388}, uint64_t{0xFFFFFFC0}}) {
        platform::ManualClock clock(start, false);
        platform::ScopedClock scoped(clock);
        ADCSteadyState steady;
        steady.channel = 1;
        steady.mapTo = 40;
        steady.ringSize = 2;
        Bench bench;
        for (int round = 0; round < 2; ++round) {  // the second after a reset in mid-run
            // Bit 40 is still set from the first round, because Reset has no access to the bench.
            // The second round finds 2 only if the first Update after the reset switches the bit
            // off again.
            ASSERT_TRUE(steady.Reset());
            int firstSteady = -1;
            for (int window = 0; window < 6 && firstSteady < 0; ++window) {
                bench.feed(steady, 2000, 1);
                if (bench.inputs.Test(40)) firstSteady = window;
                clock.advance(100);
            }
            EXPECT_EQ(firstSteady, 2) << std::hex << "start tick 0x" << start << " round " << round;
            bench.feed(steady, 2000, 1);  // a sample inside the next window
            clock.advance(50);
        }
    }
}

TEST(AnalogChannels, UnusableSettingsAreRefused) {
    struct Case {
        const char* what;
        std::unique_ptr<ADCRaw> channel;
    };
    auto filtered = [](auto change) {
        auto c = std::make_unique<ADCFiltered>();
        change(*c);
        return c;
    };
    auto binary = [](auto change) {
        auto c = std::make_unique<ADCBinary>();
        change(*c);
        return c;
    };
    auto steady = [](auto change) {
        auto c = std::make_unique<ADCSteadyState>();
        change(*c);
        return c;
    };
    std::vector<Case> cases;
    cases.push_back({"filtered without steps", filtered([](ADCFiltered& c) { c.steps = 0; })});
    cases.push_back({"filtered wide deadband", filtered([](ADCFiltered& c) { c.deadband = 49; })});
    cases.push_back({"filtered no samples", filtered([](ADCFiltered& c) { c.samples = 0; })});
    cases.push_back({"filtered past the value slots", filtered([](ADCFiltered& c) { c.mapTo = 10; })});
    cases.push_back({"filtered empty span", filtered([](ADCFiltered& c) { c.span = 0; })});
    cases.push_back({"binary no samples", binary([](ADCBinary& c) { c.samples = 0; })});
    // 511 is a valid index of the 512-bit set; it is refused because of what the bit is used for,
    // not because of its size.
    cases.push_back({"binary onto machine power", binary([](ADCBinary& c) { c.mapTo = 511; })});
    cases.push_back({"steady ring of 20", steady([](ADCSteadyState& c) { c.ringSize = 20; })});
    cases.push_back({"steady ring of 0", steady([](ADCSteadyState& c) { c.ringSize = 0; })});
    cases.push_back({"steady empty range", steady([](ADCSteadyState& c) { c.lowestValid = c.highestValid; })});
    for (Case& c : cases) EXPECT_FALSE(c.channel->Reset()) << c.what;
    // Checks both sides of the border: slot 9 is the last one accepted.
    auto raw = std::make_unique<ADCRaw>();
    raw->mapTo = 9;
    EXPECT_TRUE(raw->Reset());
    raw->mapTo = 10;
    EXPECT_FALSE(raw->Reset());
}

TEST(AnalogChannels, CloneCopiesSettingsWithAFreshState) {
    ADCBinary binary;
    binary.mapTo = 5;
    binary.onLevel = 2000;
    ASSERT_TRUE(binary.Reset());
    Bench bench;
    bench.feed(binary, 3000, 2);  // two of three samples taken
    auto copy = binary.Clone();
    // Had the two samples of the original been copied, the first one here would complete the sum
    // of three and set bit 5. The copy is also usable without a Reset of its own.
    bench.feed(*copy, 3000, 2);
    EXPECT_FALSE(bench.inputs.Test(5));  // the copy started from an empty sum
    bench.feed(*copy, 3000, 1);
    EXPECT_TRUE(bench.inputs.Test(5));
}

}  // namespace
}  // namespace nextmove
