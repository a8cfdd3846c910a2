#pragma once
// Whole runs on the sample networked mill in the test's process (started as
// ncrun starts it, the controller on loopback).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/networked/tests/broker_fixture.h"
#include "control/backends/tests/machine_run_fixture.h"
#include "platform/profile/profile.h"

namespace networked::testing {

// The controller counts tenths of a micrometre.
constexpr double kCountsPerInch = 254000.0;

class SampleMillRun : public backends::testing::MachineRun {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        use_private_settings(folder.path());
        ASSERT_TRUE(controller.Start());
        fs::copy(fs::path(SOURCE_DIR) / "data/+NetMill3", folder.path() / "+NetMill3", fs::copy_options::recursive);
        const fs::path machine = folder.path() / "+NetMill3" / "#NET0001";
        platform::write_private_profile_string("SCConfig", "DeviceIP3", std::to_string(controller.a),
                                               machine / "Machine.ini");
        platform::write_private_profile_string("SCConfig", "DeviceIP4", std::to_string(controller.b),
                                               machine / "Machine.ini");
        Configure(machine);
        sc_register_backend();
        StartMachine(machine, folder.path());
    }

    // Settings a test gives its machine before it starts.
    virtual void Configure(const std::filesystem::path&) {}
    // Where the controller holds an axis.
    double Inches(int axis) { return controller.model.positions()[axis] / kCountsPerInch; }

    platform::test::TempFolder folder;
    LoopbackController controller;
};

}  // namespace networked::testing
