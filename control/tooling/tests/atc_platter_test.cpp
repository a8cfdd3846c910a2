// The platter changer on the simulated mill: its settings and the steps of
// each kind of M6.
#include <gtest/gtest.h>

#include "control/tooling/atc_platter.h"
#include "control/tooling/tests/atc_kind_fixture.h"

namespace atc_platter_test {

using atc_test::join;
using atc_test::KindFixture;
using atc_test::Steps;

// The numbers reappear in the traces below: the tool is exchanged at Z - DZ = -1 - 2 = -3 with
// feed 30, the drawbar waits 100 and the platter 200. NumHolders is left out, which gives 12
// stations.
const char* kPlatterFile =
    "[Settings]\nZ=-1\nDZ=2\nHolder Feedrate=30\nAir Blast Delay=100\nPlatterExtendDelay=200\nSpindleStopDelay=0\n";

class Platter : public KindFixture {
protected:
    // The cast proves that the type name made this kind of changer, and gives the tests its own
    // fields and methods.
    void StartPlatter(const std::string& file = kPlatterFile) {
        StartKind("12Tool-PV", file);
        platter = dynamic_cast<CAtcPlatterPV*>(changer);
        ASSERT_NE(platter, nullptr);
    }
    CAtcPlatterPV* platter = nullptr;
};

struct HolderCount {
    const char* name;
    const char* line;  // "" no key at all
    int stations;
};

class PlatterHolders : public Platter, public ::testing::WithParamInterface<HolderCount> {};

// DZ is in the file for every case because a depth of 0 would leave the changer inactive whatever
// the holder count.
TEST_P(PlatterHolders, NumHoldersGivesTheStationCount) {
    StartPlatter(std::string("[Settings]\nDZ=2\n") + GetParam().line);
    EXPECT_TRUE(platter->active);
    EXPECT_EQ(platter->stationCount, GetParam().stations);
}

// 32 is the highest count accepted here. A value out of range, such as 0 or 33, falls back to 2
// and not to the 12 of a missing key.
INSTANTIATE_TEST_SUITE_P(Settings, PlatterHolders,
                         ::testing::Values(HolderCount{"Missing", "", 12}, HolderCount{"Zero", "NumHolders=0\n", 2},
                                           HolderCount{"ThirtyThree", "NumHolders=33\n", 2},
                                           HolderCount{"ThirtyTwo", "NumHolders=32\n", 32},
                                           HolderCount{"Eight", "NumHolders=8\n", 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Platter, ReadsItsSettingsAndTheAxisSection) {
    StartPlatter();
    EXPECT_DOUBLE_EQ(platter->z, -1);
    EXPECT_DOUBLE_EQ(platter->dz, 2);
    EXPECT_DOUBLE_EQ(platter->holderFeedrate, 30);
    EXPECT_EQ(platter->airBlastDelay, 100);
    EXPECT_EQ(platter->platterExtendDelay, 200);
    EXPECT_DOUBLE_EQ(platter->axisSpu, 250.0) << "the constructor's value without an [ATCConfig]";
    EXPECT_EQ(platter->sequenceGenerator, atc_platter_sequence);
}

// The whole list is compared, so the operator must see exactly these two messages in this order.
TEST_F(Platter, ADepthOfZeroLeavesTheChangerInactive) {
    StartPlatter("[Settings]\nDZ=0\n");
    EXPECT_FALSE(platter->active);
    EXPECT_EQ(presenter.texts, (Steps{"Unable to open ATC Setup file!", "ATC Not Enabled"}));
}

// Two separate checks are tried: CheckClearance looks at the platter and CheckReadyToRun at the
// drawbar. The platter is retracted again before the drawbar opens, so each refusal has one cause.
TEST_F(Platter, AnExtendedPlatterRefusesHomingAndAnOpenDrawbarARun) {
    StartPlatter();
    platter->SetConfigVerified(1);
    platter->SetPlatterExtended(true);
    EXPECT_TRUE(ctx->outputs.Test(112));
    EXPECT_EQ(platter->CheckClearance(), 0);
    EXPECT_EQ(presenter.texts.back(), "The 12 station ATC platter must be retracted.");
    platter->SetPlatterExtended(false);
    EXPECT_EQ(platter->CheckClearance(), 1);
    platter->SetDrawbar(1);
    EXPECT_EQ(platter->CheckReadyToRun(), 0);
    EXPECT_EQ(presenter.texts.back(), "The Draw Bar must be Clamped.");
    platter->SetDrawbar(0);
    EXPECT_EQ(platter->CheckReadyToRun(), 1);
}

// Tool 1 goes back to holder 1 (steps 5 to 34); the new tool is then fetched.
// The first retract to Z 0 starts at Z 0 and moves nothing.
const Steps kStart = {"axis on", "gate on"};
// Z-3 is Z - DZ, and Z-1 the height at which the spindle leaves the tool in the holder. Station
// 4096 is ATC_STATION_NONE: from there on the spindle counts as empty, which matters if the change
// stops before the fetch ends.
const Steps kReturnTool1 = {"home platter", "turn 0", "spindle stopped", "extend", "sleep 200", "turn 0",
                            "sleep 500",    "turn 0", "G1 Z-3 F30",      "open",   "sleep 100", "at station 4096",
                            "T0",           "G0 Z-1"};
// Takes the 1-based tool number, while holders and stations in the trace count from 0: fetch(2)
// expects "turn 1", "at station 1" and "T2". The drawbar must already be open, as the steps hold
// only the clamp.
Steps fetch(int t) {
    const std::string h = std::to_string(t - 1);
    return {"turn " + h, "sleep 500", "turn " + h,       "G1 Z-3 F30",           "clamp",
            "sleep 100", "G0 Z-1",    "at station " + h, "T" + std::to_string(t)};
}
// The same 200 ms delay applies to retracting as to extending.
const Steps kRetract = {"retract", "sleep 200", "G0 Z0"};
const Steps kEnd = {"axis off", "gate off"};

struct Route {
    const char* name;
    int inSpindle;
    const char* line;
    Steps trace;
    // Counts from 0, so tool 2 in the spindle goes with station 1; ATC_STATION_NONE goes with tool
    // 0.
    int currentStation;
    int currentTool;
};

class PlatterRoutes : public Platter, public ::testing::WithParamInterface<Route> {};

// Besides its trace, every route must end with the platter retracted and the drawbar clamped,
// including those that never extended the platter.
TEST_P(PlatterRoutes, StepsFollowTheRoute) {
    StartPlatter();
    const Route& r = GetParam();
    LoadTools(r.inSpindle);
    ASSERT_EQ(RunChange({r.line}), STOP_NORMAL) << StopText();
    EXPECT_EQ(Trace(), r.trace);
    EXPECT_EQ(platter->GetCurrentStation(), r.currentStation);
    EXPECT_EQ(ctx->currentTool, r.currentTool);
    EXPECT_FALSE(platter->IsPlatterExtended());
    EXPECT_FALSE(platter->IsDrawbarOpen());
}

// A tool already loaded gives the start and end steps only. With an empty spindle nothing is
// returned, so the route homes the platter and opens the drawbar itself before fetch(3). Unloading
// stops after the return and clamps the empty drawbar.
const Route kRoutes[] = {
    {"Normal", 1, "M6T2", join({kStart, kReturnTool1, fetch(2), kRetract, kEnd}), 1, 2},
    {"SameTool", 2, "M6T2", join({kStart, kEnd}), 1, 2},
    {"EmptySpindle", 0, "M6T3",
     join({kStart,
           {"home platter", "turn 2", "spindle stopped", "extend", "sleep 200", "open"},
           fetch(3),
           kRetract,
           kEnd}),
     2, 3},
    {"UnloadOnly", 1, "M6T0", join({kStart, kReturnTool1, {"clamp"}, kRetract, kEnd}), ATC_STATION_NONE, 0},
    {"ReferenceRemove", 0, "M6T0Q4321", join({kStart, {"wizard remove", "clamp"}, kEnd}), ATC_STATION_NONE, 0},
};

INSTANTIATE_TEST_SUITE_P(M6, PlatterRoutes, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

// Coolant goes off before the spindle stops and comes back after it restarts; the platter does not
// move.
TEST_F(Platter, TheLoadedToolStopsAndRestartsSpindleAndCoolantOnly) {
    StartPlatter();
    LoadTools(2);
    ASSERT_EQ(RunChange({"M3 S1000", "M8", "M6T2"}), STOP_NORMAL) << StopText();
    const Steps t = Trace();
    // The trace also holds the switching done by M3 and M8, so the comparison begins at the
    // change's first step.
    const Steps change(std::find(t.begin(), t.end(), "axis on"), t.end());
    EXPECT_EQ(change, (Steps{"axis on", "gate on", "off 1", "spindle 0", "spindle 1", "on 1", "axis off", "gate off"}));
}

}  // namespace atc_platter_test

namespace atc_platter_test {

TEST_F(Platter, AnEmptyTargetHolderAsksTheOperatorToPlaceTheTool) {
    StartPlatter();
    LoadTools(1);
    // Station index 1 is the operator's station 2. Emptying it leaves tool 2 in no station
    // although the program asks for it.
    platter->SetStationTool(1, 0);
    ASSERT_EQ(RunChange({"M6T2"}), STOP_NORMAL) << StopText();
    const Steps t = Trace();
    const auto prompt = std::find(t.begin(), t.end(), "msg Please place tool 2 in station 2");
    ASSERT_NE(prompt, t.end());
    // The two steps right after the prompt are compared: the spindle rises to Z 0, then the tool
    // is entered in the station, so the fetch finds it there.
    EXPECT_EQ(Steps(prompt + 1, prompt + 3), (Steps{"G0 Z0", "station 2 has T2"}));
    EXPECT_EQ(platter->GetStationTool(1), 2);
    EXPECT_EQ(ctx->currentTool, 2);
}

}  // namespace atc_platter_test
