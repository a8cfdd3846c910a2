// The networked device's alarms from the controller's inputs, its held
// cycle-start input and its timed inputs, against the real broker and bridge
// with netctl's mill switching the raw inputs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "control/backends/networked/tests/device_inputs_fixture.h"
#include "control/kernel/core/stop_codes.h"
#include "platform/log/logger.h"
#include "platform/log/memory_log_sink.h"

namespace networked {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::kOff;
using testing::kOn;
using testing::raw_input;

// Collects what is logged between its construction and its destruction. Count compares the whole
// text and the level, so the same text at another level is not counted.
class LogLines {
public:
    LogLines() : sink_(std::make_shared<platform::MemoryLogSink>()), route_(platform::program_log().add_sink(sink_)) {}
    ~LogLines() { platform::program_log().remove_sink(route_); }
    int Count(const std::string& text, platform::LogLevel level) const {
        int n = 0;
        for (const auto& e : sink_->entries()) n += e.text == text && e.level == level;
        return n;
    }

private:
    std::shared_ptr<platform::MemoryLogSink> sink_;
    platform::Logger::RouteId route_;
};

// A machine with the air vise fitted (Options 0x8).
class ControllerAlarms : public testing::DeviceInputs {
protected:
    std::string MachineSettings() override { return "[Settings]\nOptions=8\n"; }
    // Input passes until the device raises an alarm; its flags, 0 when none came.
    uint32_t NextAlarms() {
        uint32_t alarms = 0;
        // TakeAlarms hands its flags over once, so the predicate has to keep the value that ended
        // the wait; asking again afterwards would give 0.
        PassUntil([&] { return (alarms = device->TakeAlarms()) != 0; });
        return alarms;
    }
};

// Each case moves one raw input from its resting level to the alarm level, holds it there and puts
// it back. The alarm belongs to the change: it comes once, not again while the level stays, nor on
// the way back. The vise case needs a falling input, so its bit rests at on.
TEST_F(ControllerAlarms, ControllerInputsRaiseTheirAlarmsOnceWithTheirTexts) {
    struct Case {
        const char* what;
        int function, bit;
        bool level;  // the raw input's new level
        uint32_t alarm;
        const char* logged;
        platform::LogLevel at;
        int stopCode;
        const char* stopText;
    };
    const Case cases[] = {
        {"spindle too hot", 125, 4, true, SC_ALARM_SPINDLE_HOT, "Spindle Too Hot Error!", platform::LOG_ERROR, 54,
         "Error: Spindle Temperature is too high. Check cooling hardware."},
        {"spindle fault", 126, 5, true, SC_ALARM_SPINDLE_FAULT, "Spindle Fault Detected!", platform::LOG_ERROR, 55,
         "Spindle Fault Detected."},
        {"vise air lost", 121, 6, false, SC_ALARM_VISE_AIR, "Insufficient Vise Air Pressure Detected",
         platform::LOG_WARNING, 49,
         "Error: Air Lost while Air Vise clamped. If you are not using the Air Vise, unclamp it before running."},
        {"input 31", 31, 7, true, SC_ALARM_INPUT_31, nullptr, platform::LOG_ERROR, 2, "Operator Requested Stop"},
    };
    controller.model.set_input(6, true);  // air present
    Inputs({{125, raw_input(4)}, {126, raw_input(5)}, {121, raw_input(6)}, {31, raw_input(7)}});
    // Once input 3 reads on, the alarms raised so far are dropped, so the first case sees only its
    // own.
    ASSERT_TRUE(PassUntil([&] { return device->InputOn(3); }));
    device->TakeAlarms();
    for (const Case& c : cases) {
        LogLines log;
        controller.model.set_input(c.bit, c.level);
        const uint32_t alarms = NextAlarms();
        EXPECT_EQ(alarms, c.alarm) << c.what;
        EXPECT_EQ(device->InputOn(c.function), c.level) << c.what;
        // Input 31 has no log text to look for, so its null entry skips the count.
        if (c.logged) {
            EXPECT_EQ(log.Count(c.logged, c.at), 1) << c.what;
        }
        EXPECT_EQ(sc_stop_code_for_alarms(alarms), c.stopCode) << c.what;
        EXPECT_EQ(stop_code_english(c.stopCode), std::string(c.stopText)) << c.what;
        for (int pass = 0; pass < 5; ++pass) device->InputPass();
        EXPECT_EQ(device->TakeAlarms(), 0u) << c.what << ": raised again while the input stays";
        // Back to the resting level, so the next case starts with a single input changing.
        controller.model.set_input(c.bit, !c.level);
        ASSERT_TRUE(PassUntil([&] { return device->InputOn(c.function) != c.level; })) << c.what;
        EXPECT_EQ(device->TakeAlarms(), 0u) << c.what << ": going back raises nothing";
    }
}

// The drop of input 121 that raises SC_ALARM_VISE_AIR in the test above happens here with output 3
// on. The input must still be read as off, but no alarm may come.
TEST_F(ControllerAlarms, ViseAirLostWithTheViseOutputOnRaisesNothing) {
    Inputs({{121, kOn}});
    ASSERT_TRUE(device->SetOutput(3, true));
    device->TakeAlarms();
    Inputs({{121, kOff}});
    EXPECT_FALSE(device->InputOn(3));
    EXPECT_EQ(device->TakeAlarms(), 0u);
}

// The input goes on, off after one second, and on again. Timed from the first rise, the alarm
// would come about four seconds after the second, so the 4900 ms bound tells the two apart. It is
// a little short of five seconds because the clock is read only after Inputs returns, when the
// device's own timing may have begun.
TEST_F(ControllerAlarms, SpindleLoadRaisesItsAlarmFiveSecondsAfterItsLastRise) {
    LogLines log;
    Inputs({{115, kOn}});
    std::this_thread::sleep_for(1s);
    Inputs({{115, kOff}});
    EXPECT_EQ(device->TakeAlarms(), 0u);
    Inputs({{115, kOn}});
    const auto rose = Clock::now();
    uint32_t alarms = 0;
    ASSERT_TRUE(PassUntil([&] { return (alarms = device->TakeAlarms()) != 0; }));
    EXPECT_GE(Clock::now() - rose, 4900ms) << "the drop restarted the five seconds";
    EXPECT_EQ(alarms, SC_ALARM_SPINDLE_LOAD);
    EXPECT_EQ(sc_stop_code_for_alarms(alarms), 43);
    EXPECT_EQ(log.Count("Spindle Load Exceeded", platform::LOG_ERROR), 1);
}

TEST_F(ControllerAlarms, CycleStartHeldForASecondSetsInput124) {
    Inputs({});  // the controller's ready input comes on (its change would cancel the second)
    Inputs({{32, kOn}});
    const auto pressed = Clock::now();
    EXPECT_FALSE(device->InputOn(124));
    ASSERT_TRUE(PassUntil([&] { return device->InputOn(124); }));
    EXPECT_GE(Clock::now() - pressed, 990ms);
    Inputs({{32, kOff}});
    EXPECT_FALSE(device->InputOn(124)) << "cleared when the button is released";

    // Pressed and released at once: the second that was started must not
    // report the button as held.
    Inputs({{32, kOn}});
    Inputs({{32, kOff}});
    // 1200 ms outlasts the one-second hold, so a second still running from the short press would
    // have ended by the pass that follows.
    std::this_thread::sleep_for(1200ms);
    device->InputPass();
    EXPECT_FALSE(device->InputOn(124));
}

TEST_F(ControllerAlarms, ConfiguringReadsTheValueMapAndTheTimedInputs) {
    // MapEntry1 does not parse and is skipped; MapEntry4 is empty and ends the list, so MapEntry5
    // is left out. The rest is sorted by its first number, with 400 before 500 as read. Timer1 is
    // skipped as well, which leaves two timers.
    Settings(
        "[Settings]\nOptions=8\nMapEntry0=3000 400\nMapEntry1=oops\nMapEntry2=1000 100\nMapEntry3=3000 500\n"
        "MapEntry4=\nMapEntry5=9 9\n"
        "[NMInTimers]\nTimer0=140 200 300 1\nTimer1=bad\nTimer2=140 201 0 0x10000\n");
    ASSERT_TRUE(device->ConfigureController());
    const ValueMapPoints points{{1000, 100}, {3000, 400}, {3000, 500}};
    EXPECT_EQ(device->ValueMap(), points) << "speed order, equal speeds as read, up to the first empty entry";
    EXPECT_EQ(device->TimedInputCount(), 2u);

    // Timer0 watches input 140 and sets 200 after 300 ms. Timer2 watches the same input with no
    // delay, so if it set 201 at all, that would show by the time 200 is on.
    Inputs({{140, kOn}});
    const auto on = Clock::now();
    EXPECT_FALSE(device->InputOn(200));
    ASSERT_TRUE(PassUntil([&] { return device->InputOn(200); }));
    EXPECT_GE(Clock::now() - on, 290ms);
    EXPECT_FALSE(device->InputOn(201)) << "a timer with 0x10000 never sets its input";
    Inputs({{140, kOff}});
    EXPECT_FALSE(device->InputOn(200)) << "flag 1 clears the input with the watched one";
}

}  // namespace
}  // namespace networked
