/*
 * Checks that the verification settings fall back to their defaults, survive a save and reload
 * through a profile file, and turn a speed index into a delay. Both settings types share one
 * profile but keep to their own sections, so saving one must leave the other's values intact.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "control/verify/tests/recorder_test_support.h"
#include "control/verify/verify_settings.h"
#include "platform/profile/profile_file.h"

namespace {

using namespace verify;

TEST(VerifySettings, DefaultsComeFromAnEmptyProfileAndValuesSurviveASave) {
    verify_test::TempFolder folder;
    const std::string profile = folder.File("app.ini");
    VerifySettings s;
    s.Load(profile);
    EXPECT_EQ(s.stockSize, (Vec3{3, 2, 1.5}));
    EXPECT_EQ(s.viewOrigin, (Vec3{88, 72, 1}));
    EXPECT_EQ(s.playerType, PLAYER_SOLID);
    EXPECT_DOUBLE_EQ(s.relativeScale, 0.8);
    VerifySetupCLine c;
    c.Load(profile);
    EXPECT_EQ(c.toolColor, 32896u);
    EXPECT_EQ(c.bkColor, 8421440u);
    s.viewTheta = 35;
    s.playerType = PLAYER_CENTERLINE;
    s.initialToolPos = {1, 2.5, 3};
    ASSERT_TRUE(s.Save(profile));
    c.showRapid = 0;
    ASSERT_TRUE(c.Save(profile));
    const platform::ProfileFile file(profile);
    EXPECT_EQ(file.GetString("Verify", "InitToolPos"), "1,2.5,3");
    // Nothing above assigned this value, so Save has to write untouched defaults as well as
    // changed fields.
    EXPECT_EQ(file.GetString("VerifyCLine", "AutoRefresh"), "1");
    VerifySettings back;
    back.Load(profile);
    EXPECT_DOUBLE_EQ(back.viewTheta, 35);
    EXPECT_EQ(back.playerType, PLAYER_CENTERLINE);
    EXPECT_EQ(back.initialToolPos, (Vec3{1, 2.5, 3}));
    VerifySetupCLine cback;
    cback.Load(profile);
    EXPECT_EQ(cback.showRapid, 0);
}

TEST(VerifySettings, AMalformedVectorGivesTheDefaultAndSpeedDelaysFollowTheIndex) {
    verify_test::TempFolder folder;
    const std::string profile = folder.File("app.ini");
    platform::ProfileFile(profile).WriteString("Verify", "StockDim", "4,oops");
    VerifySettings s;
    s.Load(profile);
    // One bad component rejects the whole vector: the readable 4 is not kept as X.
    EXPECT_EQ(s.stockSize, (Vec3{3, 2, 1.5}));
    EXPECT_EQ(speed_delay_ms(0), 2000u);
    EXPECT_EQ(speed_delay_ms(5), 64u);
    EXPECT_EQ(speed_delay_ms(12), 0u);
    // Indexes out of range take the nearest end's delay: 40 gives 0 like 12, and -3 gives 2000
    // like 0.
    EXPECT_EQ(speed_delay_ms(40), 0u);
    EXPECT_EQ(speed_delay_ms(-3), 2000u);
}

}  // namespace
