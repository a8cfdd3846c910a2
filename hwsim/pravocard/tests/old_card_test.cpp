#include <gtest/gtest.h>

#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/old_card.h"
#include "platform/time/clock.h"

namespace hwsim::pravo {
namespace {

class OldCardTest : public ::testing::Test {
protected:
    platform::ManualClock clock_{1000, false};
    platform::ScopedClock scoped_{clock_};
    OldStepCard card_;

    void load(int reg, std::uint16_t count) {
        card_.write_register(reg, static_cast<std::uint8_t>(count));
        card_.write_register(reg, static_cast<std::uint8_t>(count >> 8));
    }
    // Paced as a card fitted to a machine: motor 0 steps every 100 clocks
    // (divisor 16: 312.5 clocks per ms) toward a far count.
    void start_paced_motor_0() {
        card_.pace_with_driver(250);
        card_.write_register(10, 3);
        card_.write_register(3, 0x34);
        card_.write_register(7, 0x30);
        load(4, 60000);
        load(0, 100);
        card_.write_register(12, 1);
    }
    std::uint8_t status(int chip, int counter) {
        card_.write_register(chip * 4 + 3, static_cast<std::uint8_t>(0xE0 | (2 << counter)));
        return card_.read_register(chip * 4 + counter);
    }
};

TEST_F(OldCardTest, StatusEchoesControlWordAndOutput) {
    card_.write_register(7, 0x30);         // distance counter 0: mode 0
    EXPECT_EQ(status(1, 0), 0x70);         // null count until the first clock
    card_.write_register(3, 0x74);         // rate counter 1: mode 2
    EXPECT_EQ(status(0, 1) & 0xBF, 0xB4);  // OUT high in mode 2
}

TEST_F(OldCardTest, StepPulsesMoveMotorByLoadedCountPlusOne) {
    card_.write_register(10, 3);  // divisor 16: 312.5 clocks per ms
    card_.write_register(3, 0x34);
    card_.write_register(7, 0x30);
    load(4, 99);
    load(0, 100);                 // a step every 100 clocks
    card_.write_register(12, 1);  // clock on, direction positive
    clock_.advance(1000);         // 3125 steps' worth of clock
    EXPECT_EQ(card_.motor_position(0), 100);
    EXPECT_NE(status(1, 0) & 0x80, 0);
}

// The old card paced with its driver: a 10 s gap runs its step clock for
// the pace only (250 ms: 78,125 clocks, 781 steps of 100 clocks).
TEST_F(OldCardTest, APacedCardRunsItsStepClockNoLongerThanItsLongestGap) {
    start_paced_motor_0();
    clock_.advance(10000);
    EXPECT_NEAR(static_cast<double>(card_.motor_position(0)), 781, 1);
}

// Held off between the register accesses of its beats, an engine reading a
// counter's status every 200 ms of a 10 s stall must not keep its card
// running: a paced card runs only at the beat's input scan, for the pace.
TEST_F(OldCardTest, APacedCardRunsOnlyAtItsEnginesInputScan) {
    start_paced_motor_0();
    card_.read_register(12);  // the beat's scan: the card runs from here
    for (int i = 0; i < 50; ++i) {
        clock_.advance(200);
        status(1, 0);
    }
    card_.read_register(12);
    EXPECT_NEAR(static_cast<double>(card_.motor_position(0)), 781, 1);
}

// Programmed as the engine sets the card up (every counter's mode, no
// count), only the motor given counts steps: a counter that was never
// given a count does not count, as an 8254's waits for its count.
TEST_F(OldCardTest, MotorsWithoutCountsStandWhileAnotherSteps) {
    card_.write_register(10, 3);
    for (std::uint8_t control : {0x34, 0x74, 0xB4}) card_.write_register(3, control);
    for (std::uint8_t control : {0x30, 0x70, 0xB0}) card_.write_register(7, control);
    load(4, 60000);
    load(0, 100);
    card_.write_register(12, 1);
    clock_.advance(10000);  // 3,125,000 clocks: 31,250 steps of motor 0
    EXPECT_NEAR(static_cast<double>(card_.motor_position(0)), 31250, 1);
    EXPECT_EQ(card_.motor_position(1), 0);
    EXPECT_EQ(card_.motor_position(2), 0);
}

// The engine stops a motor short of its count (a switch reached, a move
// aborted) by programming its rate counter anew: from then on it makes no
// step pulse, however many steps its distance counter has left.
TEST_F(OldCardTest, ReprogrammingTheRateCounterStopsItsMotor) {
    card_.write_register(10, 3);
    card_.write_register(3, 0x34);
    card_.write_register(7, 0x30);
    load(4, 60000);
    load(0, 100);
    card_.write_register(12, 1);
    clock_.advance(100);
    const std::int64_t stopped_at = card_.motor_position(0);
    card_.write_register(3, 0x34);
    clock_.advance(10000);
    EXPECT_EQ(card_.motor_position(0), stopped_at);
    load(0, 100);  // a new rate count starts it again
    clock_.advance(100);
    EXPECT_NEAR(static_cast<double>(card_.motor_position(0) - stopped_at), 312, 1);
}

TEST_F(OldCardTest, DirectionBitMovesTowardSmallerPositions) {
    card_.write_register(10, 3);
    card_.write_register(3, 0x74);
    card_.write_register(7, 0x70);
    load(5, 9);
    load(1, 50);
    card_.write_register(12, 0x10 | 1);
    clock_.advance(100);
    EXPECT_EQ(card_.motor_position(1), -10);
}

TEST_F(OldCardTest, DivisorCodeSlowsTheClock) {
    card_.write_register(10, 0);  // divisor 128: 39.0625 clocks per ms
    card_.write_register(3, 0x34);
    card_.write_register(7, 0x30);
    load(4, 1000);
    load(0, 39);
    card_.write_register(12, 1);
    clock_.advance(100);  // 3906 clocks: 100 pulses, the first loads the count
    EXPECT_EQ(card_.motor_position(0), 100);
}

TEST_F(OldCardTest, CountsLatchLowThenHigh) {
    card_.write_register(7, 0x30);
    load(4, 0x1234);
    card_.write_register(3, 0x34);
    load(0, 1);
    card_.write_register(12, 1);
    card_.write_register(10, 3);
    clock_.advance(1);              // 312 clocks: one loads the rate count, 311 pulses, one loads the distance count
    card_.write_register(7, 0xD2);  // latch count of counter 0
    const int low = card_.read_register(4);
    const int high = card_.read_register(4);
    EXPECT_EQ(high << 8 | low, 0x1234 - 310);
}

TEST_F(OldCardTest, SwitchesDriveTheInputPort) {
    card_.add_switch({0, 5, true, 0x02});
    EXPECT_EQ(card_.read_register(12), 0x9F);
    card_.write_register(10, 3);
    card_.write_register(3, 0x34);
    card_.write_register(7, 0x30);
    load(4, 9);
    load(0, 10);
    card_.write_register(12, 1);
    clock_.advance(10);
    EXPECT_EQ(card_.read_register(12) ^ 0x9F, 0x02);
}

TEST_F(OldCardTest, FaultyChipDropsBcdBitFromStatus) {
    card_.break_timer(0);
    card_.write_register(3, 0x31);
    EXPECT_EQ(status(0, 0) & 0x3F, 0x30);
}

TEST(DeviceListTest, NamesOneOldCardByDefaultAndFindsItsInterface) {
    reset_cards();
    ASSERT_EQ(card_count(), 1u);
    EXPECT_EQ(card_of_interface(interface_path(0)), card(0));
    EXPECT_TRUE(interface_path(1).empty());
    EXPECT_EQ(card_of_interface("Pravo030"), nullptr);
}

}  // namespace
}  // namespace hwsim::pravo
