// The networked device's shield interlock, its output image kept up to date
// with the controller, and the drive power sequence, against the real broker
// and bridge with netctl's mill.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "control/backends/networked/tests/device_inputs_fixture.h"
#include "platform/log/logger.h"
#include "platform/log/memory_log_sink.h"

namespace networked {
namespace {

using namespace std::chrono_literals;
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

// A machine whose amplifier enable (103) and power (104) are device outputs
// 5 and 6.
class MappedDrives : public testing::DeviceInputs {
protected:
    void SetUp() override {
        DeviceInputs::SetUp();
        device->Config().outMap[103] = 6;
        device->Config().outMap[104] = 7;
        device->Config().powerDelayAmps = kPowerDelayMs;
        Inputs({});  // the controller's ready input comes on
    }
    bool DeviceOutput(int n) {
        uint8_t raw[8] = {};
        return device->Wrapper()->GetOutputs(raw) && (raw[n / 8] >> (n % 8) & 1);
    }
    bool DeviceOutputsBecome(bool enable, bool power) {
        return PassUntil([&] { return DeviceOutput(5) == enable && DeviceOutput(6) == power; });
    }
    static constexpr int kPowerDelayMs = 300;
};

TEST_F(MappedDrives, EnablingPowersTheAmplifiersAndWritesTheEnableAfterTheirDelay) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(device->EnableDrives(true));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kPowerDelayMs))
        << "enabled before the amplifiers had their power-up time";
    EXPECT_TRUE(DeviceOutputsBecome(true, true)) << "amplifier enable or power never written";
    EXPECT_TRUE(device->OutputOn(103) && device->OutputOn(104) && device->OutputOn(105));

    // Disabling keeps the power; switching the power off disables first.
    ASSERT_TRUE(device->EnableDrives(false));
    EXPECT_TRUE(DeviceOutputsBecome(false, true));
    EXPECT_FALSE(device->OutputOn(103) || device->OutputOn(105));
    ASSERT_TRUE(device->EnableDrives(true));
    EXPECT_TRUE(DeviceOutputsBecome(true, true));
    device->SetAmpsPower(false);
    EXPECT_TRUE(DeviceOutputsBecome(false, false));
    EXPECT_FALSE(device->OutputOn(103) || device->OutputOn(104) || device->OutputOn(105));
}

}  // namespace
}  // namespace networked
