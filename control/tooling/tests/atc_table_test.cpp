// The table-mount changers on the simulated mill: settings, the steps of an
// M6 into and out of top and side-entry holders, and the cover door of the
// NextMove kind.
#include <gtest/gtest.h>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/tooling/atc_table_kinds.h"
#include "control/tooling/nextmove_changer_link.h"
#include "control/tooling/tests/atc_kind_fixture.h"

namespace atc_table_test {

using atc_test::join;
using atc_test::KindFixture;
using atc_test::Steps;

// Holders 1 and 2 beside each other, 3 entered sideways, 4 not taught.
const char* kTableFile =
    "[Settings]\nNumHolders=4\nDZ=1\nZ Ref=0.5\nZ Insert Delta=0.1\nDelay Drawbar=50\nHolder Feedrate=20\n"
    "Pause LowPress=0\n"
    "[Holder_0]\nX=10\nY=-1\nZ=-3\nDX=0\n"
    "[Holder_1]\nX=11\nY=-1\nZ=-3\nDX=0\n"
    "[Holder_2]\nX=15\nY=-2\nZ=-2\nDX=1.5\n"
    "[Holder_3]\nX=18\nY=-2\nZ=0\nDX=0\n";

class Table : public KindFixture {
protected:
    // The cast goes to the base class, so the same helper serves both "TableMount-PV" and
    // "TableMount".
    void StartTable(const std::string& type = "TableMount-PV", const std::string& file = kTableFile) {
        StartKind(type, file);
        table = dynamic_cast<CAtcTable*>(changer);
        ASSERT_NE(table, nullptr);
    }
    CAtcTable* table = nullptr;
};

struct HolderCount {
    const char* name;
    const char* line;
    int stations;
};

class TableHolders : public Table, public ::testing::WithParamInterface<HolderCount> {};

// The holder list must grow with the count even though the file has no [Holder_n] sections, since
// stations index into it.
TEST_P(TableHolders, NumHoldersGivesTheStationCount) {
    StartTable("TableMount-PV", std::string("[Settings]\nDZ=1\n") + GetParam().line);
    EXPECT_TRUE(table->active);
    EXPECT_EQ(table->stationCount, GetParam().stations);
    EXPECT_EQ(table->holders.size(), static_cast<std::size_t>(GetParam().stations));
}

// Unlike a value out of range on its own, a missing key gives 2 here as well; 32 is still accepted
// and 40 is not.
INSTANTIATE_TEST_SUITE_P(Settings, TableHolders,
                         ::testing::Values(HolderCount{"Missing", "", 2}, HolderCount{"Zero", "NumHolders=0\n", 2},
                                           HolderCount{"Forty", "NumHolders=40\n", 2},
                                           HolderCount{"ThirtyTwo", "NumHolders=32\n", 32}),
                         [](const auto& info) { return std::string(info.param.name); });

// The holder count alone is not enough. The file of the previous test differs by its DZ, and that
// one makes the changer active.
TEST_F(Table, AFileWithoutItsHeightsLeavesTheChangerInactive) {
    StartTable("TableMount-PV", "[Settings]\nNumHolders=4\n");
    EXPECT_FALSE(table->active);
    EXPECT_EQ(presenter.texts, (Steps{"Unable to open ATC Setup file!", "ATC Not Enabled"}));
}

// Holder 3 has Z=0 in the file and counts as not taught; holder 2 with Z=-2 is ready. An untaught
// holder only asks, while an open drawbar refuses outright.
TEST_F(Table, AnUntaughtHolderAsksBeforeARunAndAnOpenDrawbarRefusesIt) {
    StartTable();
    table->SetConfigVerified(1);
    EXPECT_EQ(table->IsStationReady(3), 0);
    EXPECT_EQ(table->IsStationReady(2), 1);
    EXPECT_EQ(table->CheckReadyToRun(), 0) << "No refuses the run";
    EXPECT_EQ(presenter.texts.back(),
              "One or more tool stations have not been taught.~Do you want to continue anyway?");
    // The answer stays Yes from here on, so the last refusal can come only from the drawbar.
    presenter.answer = shell::IDYES;
    EXPECT_EQ(table->CheckReadyToRun(), 1);
    table->SetDrawbar(1);
    EXPECT_EQ(table->CheckReadyToRun(), 0);
    EXPECT_EQ(presenter.texts.back(), "The Draw Bar must be Clamped.");
}

TEST_F(Table, TeachingAHolderWritesItsPlaceAtOnce) {
    StartTable();
    // Stations count from 0, so this teaches [Holder_3]. The stored Z is the reference plus the
    // taught value: 0.5 + (-3) = -2.5.
    ASSERT_EQ(table->SetStationPosition(3, 31.25, -2.5, -3), 1);
    EXPECT_DOUBLE_EQ(table->holders[3].z, -2.5) << "Z Ref + the taught Z";
    const std::string file = folder.read("ATC.CFG");
    // The four lines are matched as one block, so their order and number format count too.
    EXPECT_NE(file.find("[Holder_3]\nX=31.25\nY=-2.5\nZ=-2.5\nDX=0\n"), std::string::npos) << file;
}

// A directory under the file's name makes the write fail. The method must return 0 and tell the
// operator, not report the place as taught.
TEST_F(Table, AHolderPlaceThatCannotBeWrittenIsReported) {
    StartTable();
    std::filesystem::remove(folder.path() / "ATC.CFG");
    std::filesystem::create_directory(folder.path() / "ATC.CFG");  // nothing can replace it
    EXPECT_EQ(table->SetStationPosition(3, 1, 2, -3), 0);
    EXPECT_EQ(presenter.texts.back(), "Unable to open ATC Setup file!");
}

// Tool 1 goes back into holder 1 from above (steps 21 to 37).
const Steps kReturnTool1 = {"G0 X10 Y-1", "G0 Z-2",   "spindle stopped", "G1 Z-3 F20", "air",
                            "open",       "sleep 50", "at station 4096", "T0",         "G0 Z-2"};
// The new tool taken from holder `h` (0-based) from above (steps 120 to 129).
Steps fetch(int h, const std::string& x, const std::string& y, const std::string& z) {
    // An empty `y` stands for a move that leaves Y alone, as between holders 1 and 2, which both
    // have Y=-1. The feed ends at the holder's Z plus the insert delta, -3 + 0.1 = -2.9, a little
    // above the height at which a tool is left. The sensor is asked only after the clamp and its
    // delay.
    return {"G0 X" + x + (y.empty() ? "" : " Y" + y), "G1 Z" + z + " F20",        "air", "clamp", "sleep 50", "full?",
            "at station " + std::to_string(h),        "T" + std::to_string(h + 1)};
}
const Steps kStart = {"overrides 0", "gate on"};
// The spindle goes back to X0 Y0, where it stood before the M6, while overrides are still off; the
// gate is released last.
const Steps kEnd = {"G0 X0 Y0", "overrides 1", "gate off"};

struct Route {
    const char* name;
    int inSpindle;
    const char* line;
    Steps trace;
    int currentStation;
    int currentTool;
};

class TableRoutes : public Table, public ::testing::WithParamInterface<Route> {};

// The trace is compared step by step, so an added, missing or swapped step fails the route.
// Station and tool are checked apart from it, as the change must also leave the right records.
TEST_P(TableRoutes, StepsFollowTheRoute) {
    StartTable();
    const Route& r = GetParam();
    LoadTools(r.inSpindle);
    ASSERT_EQ(RunChange({r.line}), STOP_NORMAL) << StopText();
    EXPECT_EQ(Trace(), r.trace);
    EXPECT_EQ(table->GetCurrentStation(), r.currentStation);
    EXPECT_EQ(ctx->currentTool, r.currentTool);
    EXPECT_FALSE(table->IsDrawbarOpen());
}

// Heights follow from the holder: the approach is Z + DZ, -3 + 1 = -2 for holders 1 and 2 and -2 +
// 1 = -1 for holder 3. Holder 3 is entered from X + DX = 15 + 1.5 = 16.5. With the same tool there
// is no movement, so the X0 Y0 return is missing too. Unloading clamps the empty drawbar at Z 0
// and asks the sensor for "empty?" instead of "full?".
const Route kRoutes[] = {
    // Holders 1 and 2 are 1 apart in X: no retract to Z 0 between them, and
    // the spindle already stands at holder 2's approach height.
    {"NearHolders", 1, "M6T2", join({kStart, kReturnTool1, fetch(1, "11", "", "-2.9"), {"G0 Z0"}, kEnd}), 1, 2},
    // Holder 3 is 5 away: the spindle rises to Z 0 first, and leaves the
    // side-entry holder by a feed in X to X + DX.
    {"IntoASideHolder", 1, "M6T3",
     join({kStart,
           kReturnTool1,
           {"G0 Z0", "G0 X15 Y-2", "G0 Z-1", "G1 Z-1.9 F20", "air", "clamp", "sleep 50", "full?", "at station 2", "T3",
            "G1 X16.5 F20", "G0 Z0"},
           kEnd}),
     2, 3},
    // Tool 3 goes back sideways at its holder's own height.
    {"OutOfASideHolder", 3, "M6T1",
     join({kStart,
           {"G0 X16.5 Y-2", "G0 Z-2", "spindle stopped", "G1 X15 F20", "air", "open", "sleep 50", "at station 4096",
            "T0", "G0 Z-1", "G0 Z0", "G0 X10 Y-1", "G0 Z-2"},
           {"G1 Z-2.9 F20", "air", "clamp", "sleep 50", "full?", "at station 0", "T1", "G0 Z0"},
           kEnd}),
     0, 1},
    {"SameTool", 2, "M6T2", join({kStart, {"overrides 1", "gate off"}}), 1, 2},
    {"UnloadOnly", 1, "M6T0",
     join({kStart,
           kReturnTool1,
           {"G0 Z0", "air", "clamp", "sleep 50", "empty?", "G0 X0 Y0", "overrides 1", "gate off"}}),
     ATC_STATION_NONE, 0},
};

INSTANTIATE_TEST_SUITE_P(M6, TableRoutes, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

// The NextMove device as the changer sees it: the cover opens and closes
// with its output unless it is stuck.
class CoverLink : public NextMoveChangerLink {
public:
    explicit CoverLink(ControlContext* c) : ctx(c) {}
    void SetOutput(int output, bool on) override { switched.push_back(std::to_string(output) + (on ? " on" : " off")); }
    // Bit 140 is the cover's open signal and follows output 112 in the context at once. A stuck
    // cover reads as not open whatever the output says. The context is read here, so `ctx` must be
    // set before a run asks for this bit.
    bool IsStatusBitSet(int bit) const override { return bit == 140 && !stuck && ctx->outputs.Test(112); }
    ControlContext* ctx;
    bool stuck = false;
    Steps switched;
};

class TableCover : public Table {
protected:
    // The changer is made while the context is still the simulation; the NextMove kind and its
    // link come afterwards. The output map is grown to 120 entries because the cover's entry 112
    // must exist before it is mapped and marked valid.
    void SetUp() override {
        Table::SetUp();
        StartTable("TableMount");
        // A NextMove machine that maps the cover's output, its air sensor on.
        ctx->kind = KIND_NEXTMOVE;
        set_nextmove_changer_link(&link);
        ctx->outputCount = 120;
        ctx->outputMap.resize(120);
        ctx->outputMap[112].mapTo = 7;
        ctx->validOutputs.Set(112, true);
        ctx->inputs.Set(4, true);
    }
    void TearDown() override {
        set_nextmove_changer_link(nullptr);
        Table::TearDown();
    }
    // Built together with the fixture, before SetUp has started the mill, so the tests that run a
    // change hand it the context themselves.
    CoverLink link{nullptr};
};

TEST_F(TableCover, TheCoverOpensBeforeTheFirstHolderAndClosesAfterTheLast) {
    link.ctx = ctx;
    LoadTools(1);
    ASSERT_EQ(RunChange({"M6T2"}), STOP_NORMAL) << StopText();
    const Steps t = Trace();
    // The cover steps go in after the move over holder 1. That move is written out here, so the
    // return's steps are joined from their second entry on. Closing waits until the spindle is
    // back at Z 0 and comes before the move to X0 Y0.
    const Steps expected = join({kStart,
                                 {"G0 X10 Y-1", "on 112", "cover open?"},
                                 Steps(kReturnTool1.begin() + 1, kReturnTool1.end()),
                                 fetch(1, "11", "", "-2.9"),
                                 {"G0 Z0", "off 112", "cover closed?"},
                                 kEnd});
    EXPECT_EQ(t, expected);
    // Output 112 is not in this list: the cover is switched through the context's outputs, and
    // only the drawbar and the air blast go through the link.
    EXPECT_EQ(link.switched, (Steps{"100 on", "111 on", "111 off", "100 off"})) << "drawbar and air blast on the card";
}

// Output 112 goes on but bit 140 never follows. The run must end with a fault instead of lowering
// the spindle onto a closed cover, and the operator must have seen what it was waiting for.
TEST_F(TableCover, ACoverThatNeverOpensEndsTheRun) {
    link.ctx = ctx;
    link.stuck = true;
    LoadTools(1);
    EXPECT_EQ(RunChange({"M6T2"}), STOP_BACKEND_FAULT);
    ASSERT_FALSE(statuses.empty());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Waiting for ATC Cover Door to Open"), statuses.end());
}

// The kind is still NextMove, so calling Initialize again without its link has to fail and say so.
TEST_F(TableCover, WithoutTheLinkTheNextMoveKindStaysInactive) {
    set_nextmove_changer_link(nullptr);
    table->active = true;
    EXPECT_EQ(table->Initialize(), 0);
    EXPECT_EQ(presenter.texts.back(), "ATC Not Enabled");
}

}  // namespace atc_table_test

namespace atc_table_test {

// The file has no such delay and the routes above show none after "spindle stopped", so it is set
// on the changer before the run.
TEST_F(Table, ASpindleStopDelayDwellsAfterTheSpindleStopped) {
    StartTable();
    table->spindleStopDelay = 200;
    LoadTools(1);
    ASSERT_EQ(RunChange({"M6T2"}), STOP_NORMAL) << StopText();
    const Steps t = Trace();
    const auto stopped = std::find(t.begin(), t.end(), "spindle stopped");
    ASSERT_NE(stopped, t.end());
    // Guards the read of the following entry in case the trace ends with the stop.
    ASSERT_NE(stopped + 1, t.end());
    EXPECT_EQ(*(stopped + 1), "dwell 200");
}

}  // namespace atc_table_test
