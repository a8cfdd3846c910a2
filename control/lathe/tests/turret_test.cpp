// The turret's station count, the travel of its moves, and the MDI lines
// that home it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/lathe/lathe_sc_turret.h"
#include "control/lathe/lathe_turret.h"
#include "control/kernel/tests/control_test_support.h"

namespace lathe {
namespace {

struct HolderCase {
    const char* settings;
    int stations;
};

class TurretStationCount : public ::testing::TestWithParam<HolderCase> {};

TEST_P(TurretStationCount, OutOfRangeOrMissingGivesTwo) {
    control_test::TempFolder folder;
    folder.write("ATC.CFG", GetParam().settings);
    EXPECT_EQ(turret_station_count(folder.file("ATC.CFG")), GetParam().stations) << GetParam().settings;
}

INSTANTIATE_TEST_SUITE_P(Holders, TurretStationCount,
                         ::testing::Values(HolderCase{"[Settings]\nNumHolders=0\n", 2},
                                           HolderCase{"[Settings]\nNumHolders=33\n", 2},
                                           HolderCase{"[Settings]\nNumHolders=-4\n", 2}, HolderCase{"[Settings]\n", 2},
                                           HolderCase{"", 2}, HolderCase{"[Settings]\nNumHolders=32\n", 32},
                                           HolderCase{"[Settings]\nNumHolders=8\n", 8}));

TEST(TurretMoves, AnAdvanceGoesRoundTheTurretTheShortWayForward) {
    CATCPVTurret turret;
    turret.stationCount = 8;
    // From 7 to 1 of 8: (1 - 7 + 8) mod 8 = 2 stations and the extra.
    EXPECT_DOUBLE_EQ(turret.MoveDistance(0, 7, 1), 2 * 0.125 + 0.025);
    EXPECT_DOUBLE_EQ(turret.MoveDistance(0, 1, 7), 6 * 0.125 + 0.025);
    EXPECT_DOUBLE_EQ(turret.MoveDistance(0, 3, 3), 0.025);
    EXPECT_DOUBLE_EQ(turret.MoveDistance(1, 7, 1), -1.0 / 12);
    EXPECT_DOUBLE_EQ(turret.MoveDistance(2, 7, 1), -0.001);
    EXPECT_DOUBLE_EQ(turret.MoveFeed(0), 20.0);
    EXPECT_DOUBLE_EQ(turret.MoveFeed(1), 5.0);
    EXPECT_DOUBLE_EQ(turret.MoveFeed(2), 1.0);
}

// A turret always stands at one of its stations: on the lathe a station
// beyond them ("none", "not known") is refused and the one it holds stays;
// the mill's changers take any.
TEST(TurretCurrentStation, TheLatheKeepsAStationOfItsTurret) {
    struct Case {
        bool lathe;
        int station, result, current;
    } cases[] = {
        {true, 7, 1, 7},
        {true, 8, 0, 3},
        {true, ATC_STATION_NONE, 0, 3},
        {true, ATC_STATION_UNKNOWN, 0, 3},
        {false, 8, 1, 8},
        {false, ATC_STATION_UNKNOWN, 1, ATC_STATION_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.lathe ? "lathe " : "mill ") << c.station);
        kernel_services().latheDialect = c.lathe;
        CATC changer;
        changer.stationCount = 8;
        ASSERT_EQ(changer.SetCurrentStation(3), 1);
        EXPECT_EQ(changer.SetCurrentStation(c.station), c.result);
        EXPECT_EQ(changer.GetCurrentStation(), c.current);
    }
    kernel_services().latheDialect = false;
}

class TurretHome : public ::testing::Test {
protected:
    void SetUp() override {
        turret_.stationCount = 8;
        turret_.SetStationTool(4, 12);  // the station's tool is not its number
        ctx_.toolChanger = &turret_;
        kernel_services().translate = [](const std::string& text) { return "<" + text + ">"; };
        kernel_services().runLines = [this](ControlContext*, const std::vector<std::string>& lines) {
            ran_ = lines;
            directDuringRun_ = turret_.directMode;
            return 1;
        };
    }
    void TearDown() override {
        ctx_.toolChanger = nullptr;  // the turret is the fixture's
        reset_kernel_services();
    }
    CATCPVTurret turret_;
    ControlContext ctx_;
    std::vector<std::string> ran_;
    int directDuringRun_ = 0;
};

TEST_F(TurretHome, WithAStationItGoesBackToTheToolHeldThere) {
    EXPECT_EQ(turret_locate_home(&ctx_, 4), 1);
    EXPECT_EQ(ran_, (std::vector<std::string>{"M105(<Locating Turret Home>)", "M6T0", "M6T12"}));
    EXPECT_EQ(directDuringRun_, 1) << "the run check lets the homing through";
    EXPECT_EQ(turret_.directMode, 0);
}

TEST_F(TurretHome, WithoutAStationItOnlyHomes) {
    EXPECT_EQ(turret_locate_home(&ctx_, -1), 1);
    EXPECT_EQ(ran_, (std::vector<std::string>{"M105(<Locating Turret Home>)", "M6T0"}));
}

// The networked turret without a controller to ask: two stations by
// default, no station known, and the turning view's tool placement reset.
TEST(SCTurretInitialize, WithoutAControllerNoStationIsKnown) {
    struct Turret : CATCSCTurret {
        Turret() { active = true; }
    } turret;
    std::vector<std::string> written;
    kernel_services().writeUserSettingInt = [&](const char* section, const char* key, int value) {
        written.push_back(std::string(section) + "/" + key + "=" + std::to_string(value));
    };
    EXPECT_EQ(turret.Initialize(), 1);
    EXPECT_EQ(turret.stationCount, 2);
    EXPECT_EQ(turret.GetCurrentStation(), ATC_STATION_UNKNOWN);
    EXPECT_EQ(written, std::vector<std::string>{"Verify/ToolAboveStock=0"});
    reset_kernel_services();
}

}  // namespace
}  // namespace lathe
