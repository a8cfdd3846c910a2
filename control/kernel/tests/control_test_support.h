#pragma once
// Shared pieces of the controller tests: a temporary machine configuration
// folder, a manual clock, the stand-in services and a started controller.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "control/kernel/machine/control.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"
#include "control/kernel/sim/sim_clock.h"
#include "platform/profile/profile.h"
#include "platform/time/clock.h"

namespace control_test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kernel-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
        platform::profile_cache_clear();
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path path_;
};

// A configuration folder with a built layer (Machine.cfg) and an overrides
// layer (Machine.ini), a manual clock that only moves when told, no timing
// noise, and the stand-in services.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        reset_kernel_services();
        sim_clock_set_noise([] { return 0; });
        app_settings().SetWritesSuppressed(false);
        app_settings().SetSettingSection(nullptr);
        app_settings().SetLayerPaths(folder.file("Machine.ini"), folder.file("Machine.cfg"));
    }
    void TearDown() override {
        app_settings().SetLayerPaths("", "");
        reset_kernel_services();
    }

    void WriteLayers(const std::string& built, const std::string& overrides = "") {
        folder.write("Machine.cfg", built);
        folder.write("Machine.ini", overrides);
    }

    TempFolder folder;
    platform::ManualClock manualClock{1000, false};
    platform::ScopedClock scopedClock{manualClock};
};

// The minimal three-axis machine most controller tests run on.
inline const char* kThreeAxisMill =
    "[Settings]\n"
    "NumAxes=3\nRapidFeed=80\nMaxFeed=50\nInit=1\nFlags=0\n"
    "[Axis0]\nID=X\nStroke=10\nSoftLimNeg=0\nSoftLimPos=10\n"
    "[Axis1]\nID=Y\nStroke=10\nSoftLimNeg=-10\nSoftLimPos=0\n"
    "[Axis2]\nID=Z\nStroke=10\nSoftLimNeg=-10\nSoftLimPos=0\n"
    "[OUTPUT0]\nDesc=Spindle\nReset=1\n"
    "[OUTPUT1]\nDesc=Coolant\nOnDesc=Flowing\nReset=1\n"
    "[OUTPUT5]\nDesc=Lamp\n";

// A controller started on the simulation over the given configuration.
class ControllerFixture : public SettingsFixture {
protected:
    void Start(const std::string& built = kThreeAxisMill, const std::string& overrides = "") {
        WriteLayers(built, overrides);
        control = std::make_unique<CControl>();
        ctx = control->Context();
        ASSERT_EQ(ctl_init(ctx, CONTROLLER_SIMULATION), 1);
    }
    void TearDown() override {
        if (ctx) {
            app_settings().SetWritesSuppressed(true);
            ctl_shutdown(ctx);
        }
        control.reset();
        SettingsFixture::TearDown();
    }
    double Position(int axis) {
        ctl_update_positions(ctx);
        return ctx->axes[axis].position;
    }

    std::unique_ptr<CControl> control;
    ControlContext* ctx = nullptr;
};

}  // namespace control_test
