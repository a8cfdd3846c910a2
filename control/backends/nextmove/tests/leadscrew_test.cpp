// Lead-screw files: reading and each result code, and loading the tables
// of the requested axes into the card.
#include "control/backends/nextmove/device/leadscrew_table.h"
#include "control/backends/nextmove/tests/device_fixture.h"

namespace nextmove::testing {
namespace {

using Leadscrew = DeviceTest;

TEST_F(Leadscrew, MillimetreFileReadsAsInches) {
    LeadscrewTable table;
    ASSERT_EQ(nm_read_leadscrew_file(file("LSAxis0.LEC", "0 0 3 25.4\n0\n25.5\n50.8\n").string(), table), LEC_OK);
    EXPECT_EQ(table.count, 3);
    EXPECT_DOUBLE_EQ(table.spacing, 1.0);
    EXPECT_FLOAT_EQ(table.forward[0], 3.0f);
    EXPECT_FLOAT_EQ(table.forward[1], 0.0f);
    EXPECT_NEAR(table.forward[2], 1.00394, 1e-5);
    EXPECT_FLOAT_EQ(table.forward[3], 2.0f);
    EXPECT_EQ(table.twoDirectional, 0);
}

TEST_F(Leadscrew, ResultCodes) {
    struct Case {
        const char* text;
        int code;
    };
    const Case cases[] = {
        {"1 0 3 1\n0\n1.6\n3.2\n", LEC_BAD_DATA},  // a step of 1.6 spacings
        {"1 0 3 1 0 1\n0\n1.6\n3.2\n", LEC_OK},    // option bit 0: no spacing check
        {"1 0 2 -1\n0\n-1\n", LEC_OK},             // a table running the negative way
        {"1 0 2 1 1\n0\n1\n", LEC_SHORT},          // two-directional, forward values only
        {"1 0 3 1\n0\n1\n", LEC_SHORT},
        {"1 0 3\n", LEC_BAD_HEADER},
        {"", LEC_BAD_HEADER},
        {"1 0 0 1\n", LEC_NO_POINTS},
        {"1 0 -2 1\n", LEC_BAD_DATA},
        {"1 0 2 0\n0\n0\n", LEC_BAD_DATA},
    };
    for (const Case& c : cases) {
        LeadscrewTable table;
        EXPECT_EQ(nm_read_leadscrew_file(file("LSAxis0.LEC", c.text).string(), table), c.code) << c.text;
        if (c.code != LEC_OK) {
            EXPECT_EQ(table.count, 0) << c.text;
        }
    }
    LeadscrewTable table;
    EXPECT_EQ(nm_read_leadscrew_file((folder_ / "LSAxis5.LEC").string(), table), LEC_NO_FILE);
    std::filesystem::create_directories(folder_ / "LSAxis6.LEC");  // opens, but cannot be read
    EXPECT_EQ(nm_read_leadscrew_file((folder_ / "LSAxis6.LEC").string(), table), LEC_SHORT);
}

TEST_F(Leadscrew, RequestedAxesGetTheirTablesOrAMessage) {
    card_loaded_before();
    file("LSAxis0.LEC", "1 0 3 1 1\n0\n1\n2\n0.1\n1.1\n2.1\n");
    file("LSAxis2.LEC", "1 0 0 1\n");
    settings("[Settings]\nLSCompAxes=7\n");
    ASSERT_TRUE(open_and_configure());
    EXPECT_EQ(presenter_.texts(), std::vector<std::string>{"Error Loading Leadscrew Comp table for axis #1 : (2)."});
    EXPECT_EQ(device_->CompensatedAxes(), 1u);
    EXPECT_EQ(device_->Config().compMode[0], 2);
    EXPECT_EQ(device_->Config().compMode[1], 0);
    EXPECT_EQ(card_.card().setting(314, device_->CardAxis(0)), 0u);  // off until homed
    EXPECT_FALSE(device_->IsHomed());
    device_->SetHomed(true);
    EXPECT_EQ(card_.card().setting(314, device_->CardAxis(0)), 2u);
    EXPECT_DOUBLE_EQ(nextmove::bits_float(card_.card().setting(312, device_->CardAxis(0))), 1.0);
}

}  // namespace
}  // namespace nextmove::testing
