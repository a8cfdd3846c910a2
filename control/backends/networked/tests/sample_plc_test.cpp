// The sample networked mill's soft-PLC program, given to the broker as the
// back-end gives it and run by the broker's scan thread beside netctl's mill:
// each rung, from the controller's raw inputs and the host's requests to the
// command bytes the broker's poll serves and the outputs netctl receives.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "control/backends/networked/tests/broker_fixture.h"

namespace networked {
namespace {

using platform::testing::eventually;

// The program's wiring: buttons and the door switch on raw inputs 16-18,
// flood coolant on raw output 1.
constexpr int kCycleStartInput = 16, kFeedHoldInput = 17, kDoorOpenInput = 18;
constexpr uint8_t kCycleStart = 0x01, kFeedHold = 0x02;  // C byte 10
constexpr uint8_t kCoolantOutput = 0x02;                 // header byte 0

class SamplePlc : public testing::DeviceOnContext {
protected:
    std::string PlcPath() override { return NETWORKED_SAMPLE_PLC; }

    uint8_t command_byte(int index) {
        uint8_t value = 0xEE;
        EXPECT_EQ(device->Broker().ReadByte({3, 8, 2, index}, &value), 0);
        return value;
    }
    uint8_t marker_byte(int index) {
        uint8_t value = 0xEE;
        EXPECT_EQ(device->Broker().ReadByte({3, 8, 3, index}, &value), 0);
        return value;
    }
    void set_command_byte(int index, uint8_t value) {
        ASSERT_EQ(device->Broker().WriteByte({3, 8, 2, index}, value), 0);
    }
    void input(int bit, bool on) { controller.model.set_input(bit, on); }
    // The host's M request as the broker raises it at an M code.
    void request_m(int code) {
        ASSERT_EQ(device->Broker().WriteInteger({1, 49, 0, 0}, code), 0);
        ASSERT_EQ(device->Broker().WriteByte({1, 51, 0, 0}, 1), 0);
    }
    bool coolant_on() { return (controller.model.outputs()[0] & kCoolantOutput) != 0; }
    // The broker's poll turns the PLC's spindle byte into the controller's
    // spindle direction (register 1/13).
    bool spindle_reaches(int32_t direction) {
        return eventually([&] {
            device->Broker().Refresh();
            return controller.model.read_register(1, 13) == direction;
        });
    }
};

TEST_F(SamplePlc, LoadsAndRuns) {
    uint8_t state = 0;
    ASSERT_TRUE(eventually([&] {
        return device->Broker().ReadByte({0, 21, 0, 0}, &state) == 0 && state == 3;
    })) << "the PLC state is "
        << int(state) << ", not running";
}

// Cycle start asks for the channel run while nothing holds it; the feed
// hold button and an open door hold the feed and block the start.
TEST_F(SamplePlc, CycleStartAndFeedHoldFollowTheirButtonsAndTheDoor) {
    const auto c10_is = [&](uint8_t bits) { return eventually([&] { return (command_byte(10) & 0x03) == bits; }); };
    input(kCycleStartInput, true);
    EXPECT_TRUE(c10_is(kCycleStart));
    input(kFeedHoldInput, true);
    EXPECT_TRUE(c10_is(kFeedHold)) << "feed hold pressed: held, and no start";
    input(kFeedHoldInput, false);
    EXPECT_TRUE(c10_is(kCycleStart));
    input(kDoorOpenInput, true);
    EXPECT_TRUE(c10_is(kFeedHold)) << "door open: held, and no start";
    input(kDoorOpenInput, false);
    EXPECT_TRUE(c10_is(kCycleStart));
    input(kCycleStartInput, false);
    EXPECT_TRUE(c10_is(0));
}

// The M code slot the host fills at M03, M04 and M05 turns the controller's
// spindle; an open door stops it and leaves M05 behind, so that closing the
// door does not start it again.
TEST_F(SamplePlc, SpindleFollowsTheMCodeSlotAndStopsForTheDoor) {
    set_command_byte(30, 3);
    EXPECT_TRUE(eventually([&] { return command_byte(20) == 1; }));
    EXPECT_TRUE(spindle_reaches(1)) << "M03: forward";
    set_command_byte(30, 4);
    EXPECT_TRUE(eventually([&] { return command_byte(20) == 2; }));
    EXPECT_TRUE(spindle_reaches(-1)) << "M04: reverse";
    input(kDoorOpenInput, true);
    EXPECT_TRUE(eventually([&] { return command_byte(20) == 0 && command_byte(30) == 5; }));
    EXPECT_TRUE(spindle_reaches(0)) << "the door stops the spindle";
    input(kDoorOpenInput, false);
    // Marker M0.0 is the program's door-open bit: the scans see it closed.
    ASSERT_TRUE(eventually([&] { return (marker_byte(0) & 0x01) == 0; }));
    EXPECT_EQ(command_byte(30), 5) << "closing the door leaves the spindle stopped";
    EXPECT_EQ(command_byte(20), 0);
    set_command_byte(30, 3);
    EXPECT_TRUE(eventually([&] { return command_byte(20) == 1; })) << "a new M03 with the door closed turns it";
}

// M08 switches the coolant output on; each of these switches it off again.
TEST_F(SamplePlc, CoolantFollowsItsRequestsAndStopsForTheDoorAndEmergencyStop) {
    struct Off {
        const char* what;
        std::function<void()> apply, undo;
    };
    const std::array<Off, 5> offs = {{
        {"M09", [&] { request_m(9); }, [] {}},
        {"M30", [&] { request_m(30); }, [] {}},
        {"M02", [&] { request_m(2); }, [] {}},
        {"door open", [&] { input(kDoorOpenInput, true); }, [&] { input(kDoorOpenInput, false); }},
        {"emergency stop", [&] { controller.model.set_emergency_stop(true); },
         [&] { controller.model.set_emergency_stop(false); }},
    }};
    for (const Off& off : offs) {
        SCOPED_TRACE(off.what);
        request_m(8);
        ASSERT_TRUE(eventually([&] { return coolant_on(); })) << "M08 switches the coolant on";
        off.apply();
        EXPECT_TRUE(eventually([&] { return !coolant_on(); }));
        off.undo();
    }
}

}  // namespace
}  // namespace networked
