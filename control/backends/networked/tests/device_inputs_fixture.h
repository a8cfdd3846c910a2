#pragma once
// The networked device against the real broker and bridge and netctl's mill
// in the test's process, with a machine settings file of its own; input
// functions are mapped by the test, either to netctl's raw inputs or to the
// fixed codes below.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/networked/tests/broker_fixture.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/settings_service.h"
#include "platform/profile/profile.h"

namespace networked::testing {

constexpr int32_t kOn = -1, kOff = -2;  // input codes: always on, always off

// The input code of netctl's raw input `bit`.
constexpr int32_t raw_input(int bit) { return bit + 1; }

class DeviceInputs : public ::testing::Test {
protected:
    void SetUp() override {
        use_private_settings(folder.path());
        app_settings().SetLayerPaths((folder.path() / "Machine.ini").string(), (folder.path() / "Machine.cfg").string());
        Settings(MachineSettings());
        ASSERT_TRUE(controller.Start());
        device = std::make_unique<CSiegCtl>(&ctx);
        ASSERT_TRUE(device->ConnectBroker({false, controller.a, controller.b, {}, ""}));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        hw_ctl_alloc_record(&ctx);
        hw_record(&ctx)->device = device.get();  // the test owns the device
    }
    void TearDown() override {
        hw_record(&ctx)->device = nullptr;
        device.reset();
        app_settings().SetLayerPaths("", "");
        platform::profile_cache_clear();
    }
    // The machine's settings before the device connects.
    virtual std::string MachineSettings() { return ""; }
    void Settings(const std::string& text) {
        std::ofstream(folder.path() / "Machine.ini") << text;
        platform::profile_cache_clear();
    }
    void Inputs(std::initializer_list<std::pair<int, int32_t>> codes) {
        for (auto [n, code] : codes) device->Config().inMap[n] = code;
        device->InputPass();
    }

    platform::test::TempFolder folder;
    LoopbackController controller;
    ControlContext ctx;
    std::unique_ptr<CSiegCtl> device;
};

}  // namespace networked::testing
