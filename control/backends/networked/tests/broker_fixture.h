#pragma once
// A networked controller (netctl's three-axis mill) on a loopback address of
// its own in the test's process, the bridge's address settings pointing at
// it, and the real milling broker and bridge loaded as the back-end loads
// them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "control/backends/networked/device/csiegctl.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/core/control_context.h"
#include "hwsim/netctl/lathe_image.h"
#include "hwsim/netctl/mill_image.h"
#include "hwsim/netctl/net_controller.h"
#include "hwsim/netctl/testing/free_address.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/files/tests/test_folder.h"
#include "platform/net/ipv4.h"
#include "platform/testing/eventually.h"

namespace networked::testing {

// Points the registry, the runtime folder and the bridge's address prefix at
// the test's folder (the bridge binds 127.0.0.1; controllers live on
// 127.0.A.B with A of 5 and more, so their ports never meet the bridge's).
inline void use_private_settings(const std::filesystem::path& root) {
    for (const char* sub : {"common", "config", "run"}) std::filesystem::create_directories(root / sub);
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    ::setenv("MIVO_COMMON_DATA", (root / "common").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    const std::string bin = platform::program_library_folder().string();
    const std::string command = "'" + bin + "/pontiroctl' settings 127.0 127.0.0.1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// The first status cycles bring the controller's ready byte and the state
// of its drives: until the three drives read on the broker refuses jogs.
inline bool wait_for_first_status(CSiegCtl& device) {
    return platform::testing::eventually([&] {
        for (int axis = 1; axis <= 3; ++axis) {
            uint8_t on = 0;
            if (device.Broker().ReadBoolean({2, 15, 0, axis}, &on) != 0 || !on) return false;
        }
        return true;
    });
}

// A controller on a free 127.0.A.B (A from 5 to 7) whose bridge ports are
// free too. A test that takes the controller away silences it rather than
// stopping it: its address stays taken, so no other process's controller
// answers this test's bridge.
struct LoopbackController {
    hwsim::ControllerModel model;
    std::unique_ptr<hwsim::NetController> peer;
    int a = 0, b = 0;

    // `mill`: netctl --mill; else netctl's two-axis lathe with its turret.
    bool Start(bool mill = true) {
        if (mill)
            hwsim::load_three_axis_mill(model);
        else
            hwsim::load_two_axis_lathe(model);
        hwsim::testing::FreeController free = hwsim::testing::start_on_free_address(model, 5, 7);
        peer = std::move(free.peer);
        a = free.a;
        b = free.b;
        return peer != nullptr;
    }
};

// The device on a context of the test's own, as the back-end installs it,
// connected to a controller on loopback; no worker runs, the test steps it.
class DeviceOnContext : public ::testing::Test {
protected:
    void SetUp() override {
        use_private_settings(folder.path());
        BeforeConnect();
        ASSERT_TRUE(controller.Start());
        device = std::make_unique<CSiegCtl>(&ctx);
        ASSERT_TRUE(device->ConnectBroker({false, controller.a, controller.b, {}, PlcPath()}));
        ASSERT_TRUE(wait_for_first_status(*device))
            << "the controller on 127.0." << controller.a << "." << controller.b << " never became ready";
        hw_ctl_alloc_record(&ctx);
        hw_record(&ctx)->device = device.get();  // the test owns the device
    }
    void TearDown() override {
        // A set-up that failed before the record was made leaves none.
        if (HwBackendRecord* record = hw_record(&ctx)) record->device = nullptr;
        device.reset();
    }
    // What a test sets up before the device connects (its settings).
    virtual void BeforeConnect() {}
    // The soft PLC's program the device gives the broker; none when empty.
    virtual std::string PlcPath() { return ""; }

    platform::test::TempFolder folder;
    LoopbackController controller;
    ControlContext ctx;
    std::unique_ptr<CSiegCtl> device;
};

}  // namespace networked::testing
