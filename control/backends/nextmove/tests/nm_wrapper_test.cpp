// The forwarders against the simulated card: conversions, the card kinds'
// differences and the firmware list.
#include <gtest/gtest.h>

#include "control/backends/nextmove/nm_wrapper.h"
#include "control/nextmove/nm_win32.h"
#include "control/nextmove/wire/frame.h"
#include "hwsim/nextmove/testing/card_fixture.h"
#include "platform/time/clock.h"

namespace nextmove {
namespace {

using nmcard::testing::RunningCard;

// Each test gets a simulated card running in its own process and a wrapper opened on it with
// firmware downloaded, in that order, since each step needs the one before. A test calls a
// forwarder, then checks the value handed back, the words of the card's last request or the card's
// own state. The wrapper is declared after the card, so it is destroyed first, while the card
// still exists. The firmware list test at the end uses static functions and needs no card.
class Forwarders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bench_.started());
        ASSERT_EQ(wrapper_.Create(0, 0), 0);
        ASSERT_EQ(wrapper_.DownloadFirmware(bench_.firmware(1208)), 0);
    }
    // Holds the last request only, so read it before the next forwarder call replaces it.
    std::vector<uint32_t> sent() { return bench_.card().last_request().transmit; }
    RunningCard bench_;
    CNMWrapper wrapper_;
};

// The latest Create takes over the process-wide pointer. Destroying that wrapper leaves it null;
// it does not go back to the first wrapper's library, though that one is still open.
TEST_F(Forwarders, OneLibraryObjectPerProcess) {
    EXPECT_EQ(CNMWrapper::ProcessLibrary(), wrapper_.Library());
    {
        CNMWrapper other;
        ASSERT_EQ(other.Create(0, 0), 0);
        EXPECT_EQ(CNMWrapper::ProcessLibrary(), other.Library());
    }
    EXPECT_EQ(CNMWrapper::ProcessLibrary(), nullptr);
}

// The count range is uneven, yet both ends must give exactly 100 percent: dividing by 2048 on both
// sides would leave 2047 at about 99.95.
TEST_F(Forwarders, DacCountsBecomePercent) {
    struct Case {
        int32_t count;
        float percent;
    };
    for (const Case& c : {Case{2047, 100.0f}, Case{-2048, -100.0f}, Case{0, 0.0f}}) {
        EXPECT_EQ(wrapper_.SetDacOutput(1, c.count), 0);
        EXPECT_EQ(bench_.card().dac_percent(1), c.percent) << c.count;
    }
}

TEST_F(Forwarders, FlagsAndFixedArguments) {
    // The flag is not sent as 0 or 1: bit 0 is set both times and bit 1 carries it, giving 3 for
    // on and 1 for off.
    EXPECT_EQ(wrapper_.SetParam152(2, true), 0);
    EXPECT_EQ(sent(), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(wrapper_.SetParam152(2, false), 0);
    EXPECT_EQ(sent(), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(wrapper_.SetParam250On(1), 0);
    EXPECT_EQ(sent(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(wrapper_.SetCanNodeType(5, 1), 0);
    EXPECT_EQ(sent(), (std::vector<uint32_t>{2, 5, 1}));  // CAN bus 2
    EXPECT_EQ(wrapper_.SetDriveEnable(true), 0);
    EXPECT_EQ(sent(), (std::vector<uint32_t>{0, 1}));  // all drives
    int32_t on = 0;
    EXPECT_EQ(wrapper_.GetDriveEnable(&on), 0);
    // On reads back as -1 although 1 was sent, so callers must test for non-zero.
    EXPECT_EQ(on, -1);
}

TEST_F(Forwarders, NodeRelaysExistOnlyOnTheIsaCard) {
    auto* pci = dynamic_cast<CNM_Win32*>(wrapper_.Library());
    ASSERT_NE(pci, nullptr);
    // Counted after SetUp, whose own calls would otherwise hide whether the relay forwarders
    // reached the card.
    const uint64_t calls = pci->DeviceCalls();
    EXPECT_EQ(wrapper_.SetNodeRelay(6, 1), 0);
    EXPECT_EQ(wrapper_.SetNodeRelayMode(6, 2, 2), 0);
    EXPECT_EQ(pci->DeviceCalls(), calls);
}

TEST_F(Forwarders, AxisMovesAndPositionsComeBackAsDoubles) {
    platform::ManualClock clock(0, false);
    platform::ScopedClock scoped(clock);
    bench_.card().control("dump");
    ASSERT_EQ(wrapper_.SetFeedrate(0, 2.0), 0);
    ASSERT_EQ(wrapper_.SetMoveBufferID(0, 3), 0);
    const int32_t axes[2] = {0, 1};
    const double targets[2] = {1.0, -0.5};
    ASSERT_EQ(wrapper_.MoveVector(2, axes, targets), 0);
    ASSERT_EQ(wrapper_.Go(0), 0);
    EXPECT_EQ(sent().size(), 13u);
    int32_t id = 0, idle = 0;
    EXPECT_EQ(wrapper_.GetMoveBufferID(0, &id), 0);
    EXPECT_EQ(id, 3);
    clock.advance(2000);
    double x = 0, y = 0;
    EXPECT_EQ(wrapper_.GetPosition(0, &x), 0);
    EXPECT_EQ(wrapper_.GetPosition(1, &y), 0);
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, -0.5);
    EXPECT_EQ(wrapper_.GetIdle(0, &idle), 0);
    EXPECT_NE(idle, 0);
    // The clock is not advanced again, so the new reading comes from redefining the position, not
    // from motion.
    EXPECT_EQ(wrapper_.SetPosition(0, 0.25), 0);
    EXPECT_EQ(wrapper_.GetPosition(0, &x), 0);
    EXPECT_DOUBLE_EQ(x, 0.25);
}

TEST_F(Forwarders, SharedValuesAndSystemBlock) {
    EXPECT_EQ(wrapper_.WriteSharedValue(10, 0.75), 0);
    double value = 0;
    EXPECT_EQ(wrapper_.ReadSharedValue(10, &value), 0);
    EXPECT_DOUBLE_EQ(value, 0.75);
    EXPECT_EQ(wrapper_.ReadSharedValue(100, &value), 1050);
    bench_.card().control("axis-error 0 32");
    uint8_t block[104] = {};
    EXPECT_EQ(wrapper_.ReadSystemBlock(block), 0);
    // Words are four bytes, low byte first, so word 2 starts at byte 8.
    EXPECT_EQ(block[8], 32);  // word 2: axis 0
}

TEST(FirmwareList, RequiredBuiltInAndConfiguredVersions) {
    EXPECT_EQ(CNMWrapper::RequiredFirmwareVersion(), 1208);
    struct Case {
        int32_t version;
        const char* list;
        bool compatible;
    };
    // An empty list leaves the built-in versions. 120 must not match inside "(1209)": entries
    // compare as whole numbers.
    const Case cases[] = {
        {1208, "", true},  {1224, "", true},       {1216, "", true},        {1209, "(1209)", true},
        {1209, "", false}, {120, "(1209)", false}, {1220, "(1216)", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CNMWrapper::IsFirmwareCompatible(c.version, c.list), c.compatible) << c.version << c.list;
    }
}

}  // namespace
}  // namespace nextmove
