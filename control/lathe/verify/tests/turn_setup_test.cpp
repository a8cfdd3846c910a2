/*
 * Exercises the saved settings of the turning view against a profile file in a temporary folder,
 * and the update speed arithmetic without a file. Values go out through the lathe functions and
 * come back through them or as raw text, so section names, key names and number format are checked
 * as well. The fixture is built anew for each test, so a key written by one is not seen by the
 * next.
 */
#include <gtest/gtest.h>

#include "control/lathe/verify/lathe_profile.h"
#include "control/lathe/verify/turn_setup.h"
#include "control/verify/tests/recorder_test_support.h"

namespace lathe_verify {
namespace {

class LatheProfileTest : public ::testing::Test {
protected:
    // Must stay ahead of `file`, whose path is built from it: members are constructed in this
    // order and destroyed in reverse.
    verify_test::TempFolder folder;
    platform::ProfileFile file{folder.File("App.ini").c_str()};
};

TEST_F(LatheProfileTest, PairsReadOnlyWhenTwoNumbers) {
    const double fallback[2] = {7, 8};
    struct Case {
        const char* text;
        int result;
        double first, second;
    };
    const Case cases[] = {{"5", 0, 7, 8}, {"", 0, 7, 8}, {"1.5,-2", 1, 1.5, -2}, {"a,b", 0, 7, 8}};
    for (const Case& c : cases) {
        file.WriteString("S", "K", c.text);
        // The -1 marks show that both outputs get written: "5" must give 7 and 8, not 5 and 8.
        double out[2] = {-1, -1};
        EXPECT_EQ(GetVec2(file, "S", "K", out, fallback), c.result) << c.text;
        EXPECT_EQ(out[0], c.first) << c.text;
        EXPECT_EQ(out[1], c.second) << c.text;
    }
    double out[2] = {-1, -1};
    EXPECT_EQ(GetVec2(file, "S", "Missing", out), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    const double pair[2] = {0.1, 12};
    EXPECT_TRUE(WriteVec2(file, "S", "P", pair));
    EXPECT_EQ(file.GetString("S", "P"), "0.1,12");
}

TEST_F(LatheProfileTest, StockDimensionsKeepTheirSection) {
    double dims[2] = {0, 0};
    EXPECT_EQ(load_save_stock_dims(file, false, dims), 1);
    EXPECT_EQ(dims[0], 2);
    EXPECT_EQ(dims[1], 1);
    dims[0] = 3.5;
    load_save_stock_dims(file, true, dims);
    EXPECT_EQ(file.GetString("Verify", "StockDimCyl"), "3.5,1");
}

TEST_F(LatheProfileTest, SettingsDefaultsAndRoundTrip) {
    TurnVerifySetupSolid s;
    // 7 is not the default, so reading 100 afterwards proves that a missing key replaces the old
    // value.
    s.updateSpeed = 7;
    load_turn_setup(file, "Verify", s);
    EXPECT_EQ(s.updateSpeed, 100);
    EXPECT_EQ(s.initToolPos[0], 2.1);
    EXPECT_EQ(s.initToolPos[1], 0.6);
    EXPECT_EQ(s.viewMin[1], -0.525);
    EXPECT_EQ(s.stockOrigin[0], 0);
    EXPECT_TRUE(s.showChuck);
    EXPECT_TRUE(s.autoRefresh);
    EXPECT_EQ(turn_colours().stock, 6345465u);
    EXPECT_EQ(turn_colours().tool, 0x808000u);
    s.stockOrigin[0] = -2;
    s.updateSpeed = 40;
    s.toolAboveStock = true;
    save_turn_setup(file, "Verify", s);
    TurnVerifySetupSolid back;
    load_turn_setup(file, "Verify", back);
    EXPECT_EQ(back.stockOrigin[0], -2);
    EXPECT_EQ(back.updateSpeed, 40);
    EXPECT_TRUE(back.toolAboveStock);
    EXPECT_EQ(file.GetString("Verify", "UpdateSpeed"), "40");
}

TEST(TurnSpeed, TableAndSteps) {
    EXPECT_EQ(speed_step(100).steps, 1000);
    EXPECT_EQ(speed_step(100).pauseMs, 2);
    EXPECT_EQ(speed_step(0).steps, 1);
    EXPECT_EQ(speed_step(0).pauseMs, 200);
    EXPECT_EQ(speed_step(45).steps, 2);  // 4.5 rounds away from zero
    EXPECT_EQ(speed_step(44).pauseMs, 4);
    // A step is 9, held within 0 to 100: 95 + 9 = 104 gives 100, and 5 - 9 = -4 gives 0.
    EXPECT_EQ(speed_after(95, 1), 100);
    EXPECT_EQ(speed_after(50, 1), 59);
    EXPECT_EQ(speed_after(5, -1), 0);
}

}  // namespace
}  // namespace lathe_verify
