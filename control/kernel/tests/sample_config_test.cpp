/*
 * Starts a controller in simulation mode from a private copy of the sample mill's settings, checks
 * the loaded values, then jogs and shuts down to see the position saved. The fixture fills its
 * folder before each test, and the one context then goes through init, jog and shutdown in that
 * order.
 */
#include <filesystem>

#include "control/kernel/tests/sample_data.h"
#include "control/kernel/machine/atc.h"

#include "control/kernel/tests/control_test_support.h"

namespace {

namespace fs = std::filesystem;

// The sample machine the program starts on, copied so that the test's
// writes never touch the repository.
class SampleConfigTest : public control_test::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        const fs::path source = sample_mill_folder();
        for (const char* name : {"Machine.cfg", "MachineSim.cfg", "Machine.ini"})
            fs::copy_file(source / name, folder.path() / name);
        // The copies were made behind the profile cache's back, so it is emptied before any
        // setting is read.
        platform::profile_cache_clear();
    }
};

TEST_F(SampleConfigTest, TheSimulatedMillStartsOfflineWithItsValuesAndDefaults) {
    // MachineSim.ini is not among the copied files, so the overrides start out absent and the
    // values below come from MachineSim.cfg or from defaults.
    app_settings().SetLayerPaths(folder.file("MachineSim.ini"), folder.file("MachineSim.cfg"));
    control = std::make_unique<CControl>();
    ctx = control->Context();
    ASSERT_EQ(ctl_init(ctx, CONTROLLER_SIMULATION), 1);
    EXPECT_EQ(ctx->description, "Simulated 3-axis mill");
    EXPECT_EQ(ctx->axisCount, 3);
    EXPECT_STREQ(ctx->axisLetters, "XYZ");
    EXPECT_DOUBLE_EQ(ctx->rapidFeed, 80);
    EXPECT_DOUBLE_EQ(ctx->axes[0].softLimitPos, 10);
    EXPECT_DOUBLE_EQ(ctx->axes[2].maxFeed, 40);
    EXPECT_DOUBLE_EQ(ctx->minSpindleSpeed, 100);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_SOFT_LIMITS));
    EXPECT_FALSE(ctx->HasRunFlags(RUN_ARC_CENTERS_ABSOLUTE));
    EXPECT_EQ(ctl_output_name(ctx, 0), "Spindle");
    EXPECT_EQ(ctl_input_state_text(ctx, 1, 1), "Open");
    EXPECT_TRUE(ctx->resetOutputs.Test(8));
    EXPECT_EQ(ctx->coordSystemCount, 6);
    // Keys the sample leaves out take their defaults.
    EXPECT_EQ(ctx->homeOrder[0], 2);
    EXPECT_DOUBLE_EQ(ctx->axes[1].position, 0);
    EXPECT_EQ(ctx->toolChanger->active, false);

    // A jog moves the simulated machine and the shut-down stores where it is.
    ctx->jogStep = 1.5;
    // Mask 0x1 selects axis 0, which goes from 0 to 1.5.
    ctl_jog(ctx, 0x1, 0);
    manualClock.advance(60000);
    EXPECT_DOUBLE_EQ(Position(0), 1.5);
    // With writes still suppressed, the shutdown could not store the position.
    app_settings().SetWritesSuppressed(false);
    ctl_shutdown(ctx);
    ctx = nullptr;
    const std::string overrides = folder.read("MachineSim.ini");
    EXPECT_NE(overrides.find("Version=103"), std::string::npos);
    EXPECT_NE(overrides.find("Pos=1.5"), std::string::npos);
    // The copied Machine.ini is still empty: the simulated session wrote to its own overrides.
    EXPECT_EQ(folder.read("Machine.ini"), "");
}

}  // namespace
