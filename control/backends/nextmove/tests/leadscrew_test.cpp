// Lead-screw files: reading and each result code, and loading the tables
// of the requested axes into the card.
#include "control/backends/nextmove/device/leadscrew_table.h"

#include <string>
#include <vector>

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

// A two-directional table: the forward array leads with its count, the
// reverse array holds its values from element 0, and the card gets both as
// read: the count and n forward values, then n reverse values.
TEST_F(Leadscrew, TwoDirectionalTableReachesTheCardAsRead) {
    LeadscrewTable table;
    ASSERT_EQ(nm_read_leadscrew_file(file("LSAxis0.LEC", "1 0 3 1 1\n0\n1\n2\n0.1\n1.1\n2.1\n").string(), table),
              LEC_OK);
    ASSERT_EQ(table.twoDirectional, 1);
    const std::vector<float> forward(table.Values(false), table.Values(false) + 4);
    const std::vector<float> reverse(table.Values(true), table.Values(true) + 3);
    EXPECT_EQ(forward, (std::vector<float>{3.0f, 0.0f, 1.0f, 2.0f}));
    EXPECT_EQ(reverse, (std::vector<float>{0.1f, 1.1f, 2.1f}));

    card_loaded_before();
    settings("[Settings]\nNumAxes=3\n");
    ASSERT_TRUE(open_and_configure());
    const int axis = device_->CardAxis(0);
    ASSERT_EQ(device_->Wrapper().SetParam317(axis, table.Values(false), table.Values(true)), 0);
    const auto seen = card_.card().last_request();
    EXPECT_EQ(seen.transmit, (std::vector<uint32_t>{static_cast<uint32_t>(axis), 4, 1}));
    const std::vector<float> sent{3.0f, 0.0f, 1.0f, 2.0f, 0.1f, 1.1f, 2.1f};
    ASSERT_EQ(seen.extra.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_FLOAT_EQ(seen.extra[i], sent[i]) << i;
}

// A file of `count` points one spacing apart.
std::string evenly_spaced(int count) {
    std::string text = "1 0 " + std::to_string(count) + " 1\n";
    for (int i = 0; i < count; ++i) text += std::to_string(i) + "\n";
    return text;
}

TEST_F(Leadscrew, ResultCodes) {
    struct Case {
        std::string text;
        int code;
    };
    const Case cases[] = {
        {evenly_spaced(kMaxTablePoints), LEC_OK},             // the longest table the card takes
        {evenly_spaced(kMaxTablePoints + 1), LEC_NO_MEMORY},  // longer ones are not read at all
        {"1 0 2000000000 1\n0\n", LEC_NO_MEMORY},
        {"1 0 2147483647 1\n0\n", LEC_NO_MEMORY},  // one more element would not fit an int
        {"1 0 -2147483648 1\n", LEC_BAD_DATA},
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
        const std::string shown = c.text.substr(0, c.text.find('\n'));
        EXPECT_EQ(nm_read_leadscrew_file(file("LSAxis0.LEC", c.text).string(), table), c.code) << shown;
        if (c.code != LEC_OK) {
            EXPECT_EQ(table.count, 0) << shown;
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

// A count no table can have leaves the axis uncompensated with the message
// of its code; the card still starts.
TEST_F(Leadscrew, AbsurdPointCountLeavesTheAxisUncompensated) {
    card_loaded_before();
    file("LSAxis0.LEC", "1 0 2147483647 1\n0\n1\n");
    settings("[Settings]\nLSCompAxes=1\n");
    ASSERT_TRUE(open_and_configure());
    EXPECT_EQ(presenter_.texts(), std::vector<std::string>{"Error Loading Leadscrew Comp table for axis #0 : (8)."});
    EXPECT_EQ(device_->CompensatedAxes(), 0u);
    EXPECT_EQ(device_->Config().compMode[0], 0);
}

}  // namespace
}  // namespace nextmove::testing
