// The networked device's shield interlock, its output image kept up to date
// with the controller, and the drive power sequence, against the real broker
// and bridge with netctl's mill.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "control/backends/networked/tests/device_inputs_fixture.h"
#include "platform/log/logger.h"
#include "platform/log/memory_log_sink.h"
#include "platform/time/clock.h"

namespace networked {
namespace {

using testing::kOff;
using testing::kOn;

class LoggedTexts {
public:
    LoggedTexts()
        : sink_(std::make_shared<platform::MemoryLogSink>()), route_(platform::program_log().add_sink(sink_)) {}
    ~LoggedTexts() { platform::program_log().remove_sink(route_); }
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& e : sink_->entries()) n += e.text == text;
        return n;
    }

private:
    std::shared_ptr<platform::MemoryLogSink> sink_;
    platform::Logger::RouteId route_;
};

using ShieldAndDrives = testing::DeviceInputs;

TEST_F(ShieldAndDrives, OpeningTheShieldStopsTheRunUnlessTheDoorOutputAskedForIt) {
    struct Case {
        const char* what;
        bool watched;       // the context enables input 132
        bool doorOutput;    // output 101 on as the shield opens
        bool alreadyAsked;  // mode 0x4000 set before
        bool alarm, asked;  // alarm 0x8 raised; mode 0x4000 after the opening
    };
    const Case cases[] = {
        {"opened by hand", true, false, false, true, false},
        {"opened by the door output", true, true, false, false, true},
        {"opened while already asked for", true, false, true, false, true},
        {"not watched", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        ctx.validInputs.Set(132, c.watched);
        Inputs({{132, kOn}});
        device->SetModeBit(SC_MODE_SHIELD_OPENED, c.alreadyAsked);
        ASSERT_TRUE(device->SetOutput(101, c.doorOutput)) << c.what;
        device->TakeAlarms();
        LoggedTexts log;
        Inputs({{132, kOff}});
        EXPECT_EQ((device->TakeAlarms() & SC_ALARM_DOOR) != 0, c.alarm) << c.what;
        EXPECT_EQ((device->ModeFlags() & SC_MODE_SHIELD_OPENED) != 0, c.asked) << c.what;
        EXPECT_EQ(log.Count("Shield Opened"), c.watched ? 1 : 0) << c.what;

        Inputs({{132, kOn}});
        EXPECT_EQ(log.Count("Shield Closed"), c.watched ? 1 : 0) << c.what;
        EXPECT_EQ(device->ModeFlags() & SC_MODE_SHIELD_OPENED, 0u) << c.what << ": closing ends it";
        EXPECT_EQ(device->TakeAlarms() & SC_ALARM_DOOR, 0u) << c.what << ": closing raises nothing";
        device->SetOutput(101, false);
        device->SetModeBit(SC_MODE_SHIELD_OPENED, false);
    }
}

// Outputs the PLC or the controller switches reach the image the interlocks
// read, both ways, with the refresh tick the configuration starts.
TEST_F(ShieldAndDrives, OutputsSwitchedOnTheControllerReachTheImage) {
    ASSERT_TRUE(device->ConfigureController());
    device->Config().outMap[1] = 5;  // function 1 on device output 4
    device->InputPass();
    ASSERT_FALSE(device->OutputOn(1));
    for (bool level : {true, false}) {
        ASSERT_EQ(device->Broker().WriteBoolean({4, 4, 1, 0}, level), 0);
        EXPECT_TRUE(PassUntil([&] { return device->OutputOn(1) == level; }))
            << "the image never took the controller's output " << (level ? "on" : "off");
    }
}

// A refresh whose reading of the controller was taken before an output was
// switched would put the old level back into the image until the next tick.
TEST_F(ShieldAndDrives, ARefreshReadBeforeAnOutputSwitchLeavesTheSwitchInTheImage) {
    device->Config().outMap[1] = 5;  // function 1 on device output 4
    for (bool level : {true, false}) {
        const auto before = device->ReadControllerOutputs();
        ASSERT_TRUE(before.has_value());
        ASSERT_TRUE(device->SetOutput(1, level));
        device->ApplyControllerOutputs(*before);
        EXPECT_EQ(device->OutputOn(1), level) << "the refresh undid the switch " << (level ? "on" : "off");
    }
}

// Real time, except that the test's thread skips its long sleeps (the
// amplifiers' power-up time) and alone sees the time skipped: the broker's
// short polls for the controller keep real time on every thread.
class PowerUpClock : public platform::Clock {
public:
    PowerUpClock() : real_(platform::clock()), skipper_(std::this_thread::get_id()) {}

    uint64_t now_ms() override { return real_.now_ms() + Skipped(); }
    void sleep_ms(uint32_t ms) override {
        if (ms >= kSkippedSleepMs && std::this_thread::get_id() == skipper_)
            skipped_ += ms;
        else
            real_.sleep_ms(ms);
    }
    void wait_until(std::unique_lock<std::mutex>& lock, platform::WaitWake& wake, uint64_t deadline_ms) override {
        const uint64_t skipped = Skipped();
        real_.wait_until(lock, wake, deadline_ms > skipped ? deadline_ms - skipped : 0);
    }

private:
    static constexpr uint32_t kSkippedSleepMs = 1000;
    uint64_t Skipped() const { return std::this_thread::get_id() == skipper_ ? skipped_.load() : 0; }

    platform::Clock& real_;
    std::thread::id skipper_;
    std::atomic<uint64_t> skipped_{0};
};

// A machine whose amplifier enable (103) and power (104) are device outputs
// 5 and 6, with a power-up time longer than any wait for the controller.
class MappedDrives : public testing::DeviceInputs {
protected:
    void SetUp() override {
        DeviceInputs::SetUp();
        device->Config().outMap[103] = 6;
        device->Config().outMap[104] = 7;
        device->Config().powerDelayAmps = static_cast<int>(kPowerDelayMs);
        Inputs({});  // the controller's ready input comes on
        scoped_.emplace(clock_);
    }
    void TearDown() override {
        scoped_.reset();
        DeviceInputs::TearDown();
    }
    bool DeviceOutput(int n) {
        uint8_t raw[8] = {};
        return device->Wrapper()->GetOutputs(raw) && (raw[n / 8] >> (n % 8) & 1);
    }
    bool DeviceOutputsBecome(bool enable, bool power) {
        return PassUntil([&] { return DeviceOutput(5) == enable && DeviceOutput(6) == power; });
    }
    // How long (on the clock the device reads) enabling the drives took.
    uint64_t EnableTakes() {
        const uint64_t start = platform::now_ms();
        EXPECT_TRUE(device->EnableDrives(true));
        return platform::now_ms() - start;
    }
    static constexpr uint64_t kPowerDelayMs = 60000;
    PowerUpClock clock_;
    std::optional<platform::ScopedClock> scoped_;
};

TEST_F(MappedDrives, EnablingWritesTheEnableOnceTheAmplifiersHadTheirPowerUpTime) {
    EXPECT_GE(EnableTakes(), kPowerDelayMs) << "enabled before the amplifiers had their power-up time";
    EXPECT_TRUE(DeviceOutputsBecome(true, true)) << "amplifier enable or power never written";
    EXPECT_TRUE(device->OutputOn(103) && device->OutputOn(104) && device->OutputOn(105));

    // Disabling keeps the power, and with it the power-up time already had.
    ASSERT_TRUE(device->EnableDrives(false));
    EXPECT_TRUE(DeviceOutputsBecome(false, true));
    EXPECT_FALSE(device->OutputOn(103) || device->OutputOn(105));
    EXPECT_LT(EnableTakes(), kPowerDelayMs) << "powered amplifiers waited again";
    EXPECT_TRUE(DeviceOutputsBecome(true, true));

    // Switching the power off disables first; power back on waits again.
    ASSERT_TRUE(device->SetAmpsPower(false));
    EXPECT_TRUE(DeviceOutputsBecome(false, false));
    EXPECT_FALSE(device->OutputOn(103) || device->OutputOn(104) || device->OutputOn(105));
    EXPECT_GE(EnableTakes(), kPowerDelayMs) << "re-powered amplifiers enabled at once";
}

// Every alarm aborts with the E-stop, which cuts the amplifier power on the
// controller, as switching the outputs off with the power does.
TEST_F(MappedDrives, AlarmsAndOutputsOffWithPowerCutTheAmplifierPower) {
    ctx.validInputs.Set(1, true);
    struct Case {
        const char* what;
        int input;  // an alarm input switched on, then off again; -1 = none
    };
    const Case cases[] = {{"E-stop", 0}, {"door alarm", 1}, {"outputs off with power", -1}};
    for (const Case& c : cases) {
        EnableTakes();
        ASSERT_TRUE(DeviceOutputsBecome(true, true)) << c.what;
        if (c.input >= 0)
            Inputs({{c.input, kOn}});
        else
            device->OutputsOff(true);
        EXPECT_TRUE(DeviceOutputsBecome(false, false)) << c.what << ": the amplifiers kept their power";
        EXPECT_FALSE(device->OutputOn(103) || device->OutputOn(104) || device->OutputOn(105)) << c.what;
        if (c.input >= 0) Inputs({{c.input, kOff}});
        device->TakeAlarms();
        EXPECT_GE(EnableTakes(), kPowerDelayMs) << c.what << ": re-powered amplifiers enabled at once";
        device->EnableDrives(false);
    }
}

}  // namespace
}  // namespace networked
