#pragma once
// The networked device against the real broker and bridge and netctl's mill
// in the test's process, with a machine settings file of its own; input
// functions are mapped by the test, either to netctl's raw inputs or to the
// fixed codes below.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/networked/tests/broker_fixture.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/core/settings_service.h"
#include "platform/profile/profile.h"
#include "platform/testing/eventually.h"

namespace networked::testing {

constexpr int32_t kOn = -1, kOff = -2;  // input codes: always on, always off

// The input code of netctl's raw input `bit`.
constexpr int32_t raw_input(int bit) { return bit + 1; }

class DeviceInputs : public DeviceOnContext {
protected:
    void BeforeConnect() override {
        app_settings().SetLayerPaths((folder.path() / "Machine.ini").string(),
                                     (folder.path() / "Machine.cfg").string());
        Settings(MachineSettings());
    }
    void TearDown() override {
        DeviceOnContext::TearDown();
        app_settings().SetLayerPaths("", "");
        platform::profile_cache_clear();
    }
    // The machine's settings before the device connects.
    virtual std::string MachineSettings() { return ""; }
    void Settings(const std::string& text) {
        std::ofstream(folder.path() / "Machine.ini") << text;
        platform::profile_cache_clear();
    }
    // Input passes until `condition` holds (false when it never does): the
    // controller's inputs arrive with its status cycles.
    bool PassUntil(const std::function<bool()>& condition) {
        return platform::testing::eventually([&] {
            device->InputPass();
            return condition();
        });
    }
    void Inputs(std::initializer_list<std::pair<int, int32_t>> codes) {
        for (auto [n, code] : codes) device->Config().inMap[n] = code;
        device->InputPass();
    }
};

}  // namespace networked::testing
