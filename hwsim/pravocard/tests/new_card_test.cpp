#include <gtest/gtest.h>

#include "hwsim/pravocard/new_card.h"
#include "platform/time/clock.h"

namespace hwsim::pravo {
namespace {

class NewCardSimTest : public ::testing::Test {
protected:
    platform::ManualClock clock_{1000, false};
    platform::ScopedClock scoped_{clock_};
    NewStepCard card_;

    void latch(std::uint32_t value, int target) {
        card_.write_register(112, static_cast<std::uint8_t>(value));
        card_.write_register(113, static_cast<std::uint8_t>(value >> 8));
        card_.write_register(114, static_cast<std::uint8_t>(value >> 16));
        card_.write_register(target, 0);
    }
    std::uint32_t word(int index) {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= static_cast<std::uint32_t>(card_.read_register(index + i)) << (8 * i);
        return w;
    }
};

TEST_F(NewCardSimTest, RevisionSaysNewCard) {
    const std::uint32_t revision = word(208);
    EXPECT_EQ(revision >> 24, 2u);
    EXPECT_GT(revision, 0x02000000u);
}

TEST_F(NewCardSimTest, ChannelsStepAtTheirRateOnTheDividedClock) {
    latch(0x492492, 64);  // every channel's clock divided by 4: 2,062,500 ticks per second
    latch(2062, 16);      // channel 1: one step per ms
    latch(300, 17);
    latch(0x10, 18);  // toward smaller positions
    latch(1031, 32);  // channel 2: two steps per ms
    latch(1000, 33);
    card_.write_register(160, 1);
    clock_.advance(100);
    EXPECT_EQ(card_.motor_position(1), -100);
    EXPECT_EQ(word(112 + 4 * 1) & 0xFFFFFF, 200u);  // remaining count
    EXPECT_EQ(card_.motor_position(2), 200);
    card_.write_register(160, 0);  // clock off: nothing moves
    clock_.advance(100);
    EXPECT_EQ(card_.motor_position(1), -100);
}

// A card paced (or not) with its driver, channel 0 stepping about once a
// millisecond toward a far target from the clock's start.
void start_channel_0(NewStepCard& card, std::uint32_t pace) {
    card.pace_with_driver(pace);
    const auto load = [&](std::uint32_t value, int target) {
        card.write_register(112, static_cast<std::uint8_t>(value));
        card.write_register(113, static_cast<std::uint8_t>(value >> 8));
        card.write_register(114, static_cast<std::uint8_t>(value >> 16));
        card.write_register(target, 0);
    };
    load(0x492492, 64);  // 2,062,500 ticks per second
    load(2062, 0);       // channel 0: about one step per ms
    load(100000, 1);
    card.write_register(160, 1);
}

// A card paced with its driver stands while its engine is held off: after
// a gap longer than the pace it has stepped only the pace's worth, and it
// keeps the clock's pace again from there. Unpaced, it catches up the gap.
TEST_F(NewCardSimTest, APacedCardStepsNoFurtherThanItsLongestGap) {
    for (const std::uint32_t pace : {0u, 250u}) {
        NewStepCard card;
        start_channel_0(card, pace);
        clock_.advance(10000);  // the engine held off for 10 s
        const auto at = [&] { return static_cast<double>(card.motor_position(0)); };
        EXPECT_NEAR(at(), pace ? 250 : 10000, 3) << "pace " << pace;
        clock_.advance(100);
        EXPECT_NEAR(at(), pace ? 350 : 10100, 3) << "pace " << pace;
    }
}

// The engine's accesses between two input scans (status reads of a beat
// that was held off) see the card stand; only the scan runs it, for the
// pace at most. Unpaced, each read catches up the time since the last.
TEST_F(NewCardSimTest, APacedCardRunsOnlyAtItsEnginesInputScan) {
    for (const std::uint32_t pace : {0u, 250u}) {
        NewStepCard card;
        start_channel_0(card, pace);
        card.read_register(212);
        for (int i = 0; i < 50; ++i) {
            clock_.advance(200);
            card.read_register(112);  // channel 0's status, between scans
        }
        card.read_register(212);
        EXPECT_NEAR(static_cast<double>(card.motor_position(0)), pace ? 250 : 10000, 3) << "pace " << pace;
    }
}

TEST_F(NewCardSimTest, InputsSwitchesAndTheEncoderLatch) {
    card_.add_switch({0, 5, true, 35});  // input 35: bit 3 of register 224
    card_.set_input(24, true);           // the hardware E-stop input
    EXPECT_EQ(word(212), 1u << 24);
    EXPECT_EQ(card_.read_register(224), 0);
    latch(100, 0);
    latch(10, 1);
    card_.write_register(160, 1);
    clock_.advance(10);
    EXPECT_EQ(card_.read_register(224), 0x08);
    card_.set_encoder(-2, true);
    EXPECT_EQ(word(216), 0x04FFFFFEu);
    card_.write_register(53, 0);  // re-arm: the index bit clears
    EXPECT_EQ(word(216), 0x00FFFFFEu);
}

// The platter's encoder on channel 3 (40 counts a step, 10000 a turn, the
// index 10 steps out): the card latches the index only while channel 3's
// control bit 11 is set, and the count runs from the last index passed, so a
// home search that watches the latch (the engine's input 63) stops within a
// turn with the platter's position past its index.
TEST_F(NewCardSimTest, PlatterEncoderLatchesItsIndexOnChannelThree) {
    card_.fit_encoder({3, 40, 10000, 10});
    EXPECT_EQ(word(216), 9600u) << "10 steps before the index";
    struct Case {
        std::uint32_t control;  // channel 3's control word (0x800 latch enable, 0x10 down)
        std::uint32_t steps;
        std::uint32_t latch;  // word 216 afterwards
    };
    const Case cases[] = {
        {0x000, 5, 9800},              // short of the index
        {0x000, 10, 200},              // past it with the latch disabled: the count restarts only
        {0x800, 244, 9960},            // up to just before the next index
        {0x800, 1, 0x04000000u | 0},   // onto it: latched
        {0x800, 1, 0x04000000u | 40},  // the latch holds while the count goes on
    };
    latch(0x492492, 64);
    card_.write_register(160, 1);
    for (const Case& c : cases) {
        latch(c.control, 50);
        latch(2062, 48);  // one step per ms
        latch(c.steps, 49);
        clock_.advance(c.steps + 1);
        EXPECT_EQ(word(216), c.latch) << c.steps << " steps, control " << c.control;
    }
    card_.write_register(53, 0);  // re-armed
    EXPECT_EQ(word(216), 40u);
    latch(0x810, 50);  // back down over the index while armed
    latch(2, 49);
    clock_.advance(3);
    EXPECT_EQ(word(216), 0x04000000u | 9960);
}

}  // namespace
}  // namespace hwsim::pravo
