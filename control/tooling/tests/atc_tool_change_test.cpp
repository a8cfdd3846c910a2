// M6 lines through the kernel on the simulated four-station changer.
#include <gtest/gtest.h>

#include "control/services/common/message_box.h"
#include "control/tooling/tests/atc_test_support.h"

namespace atc_tool_change_test {

using atc_test::ChangerFixture;
using atc_test::join;
using atc_test::Steps;

// Putting tool 1 back into station 1 from the spindle (steps 3 to 16).
const Steps kReturnTool1 = {
    "G0 X9.5 Y-1", "air", "up 1",   "G0 Z-3",   "spindle stopped", "G0 X8", "in position?", "air", "open",
    "sleep 10",    "air", "down 1", "sleep 20", "at station 4096", "T0"};
// Fetching tool `t` from its station (steps 120 to 151) after the return.
Steps fetch(int t) {
    // Station t is taught at Y -t in kTaughtAtcCfg, so t = 3 gives "G0 Y-3". The other targets
    // come from the same settings: Z-2 is Z -3 plus DZ 1, and X9.5 is X 8 plus DX 1.5. "up" and
    // "down" count stations from 1 while "at station" counts from 0, hence t - 1.
    const std::string y = std::to_string(-t);
    return {"G0 Y" + y,
            "G0 Z-2",
            "air",
            "up " + std::to_string(t),
            "sleep 20",
            "air",
            "clamp",
            "sleep 10",
            "full?",
            "at station " + std::to_string(t - 1),
            "T" + std::to_string(t),
            "in position?",
            "G0 Z-3",
            "G0 X9.5",
            "air",
            "down " + std::to_string(t),
            "sleep 20",
            "G0 Z0"};
}
// Cuts the first n steps, and n must not exceed the list's length. The stray-tool route needs it:
// with no return before the fetch, X still has to travel, so its two opening moves differ from the
// "G0 Y" and "G0 Z-2" of fetch().
Steps drop(Steps steps, std::size_t n) { return Steps(steps.begin() + static_cast<long>(n), steps.end()); }

// One tool change with the state it starts from, the trace it must leave and the state it must end
// in.
struct Route {
    const char* name;
    int inSpindle;     // 0: nothing of the changer's
    int emptyStation;  // 1-based station emptied first, 0 none
    const char* line;
    Steps trace;
    // Tool expected in each station afterwards, index 0 being station 1.
    std::array<int, 4> stations;
    // Zero-based, so 1 means station 2, or ATC_STATION_NONE when the spindle holds nothing from
    // the rack.
    int currentStation;
    int currentTool;
};

class AtcRoutes : public ChangerFixture, public ::testing::WithParamInterface<Route> {
protected:
    void SetUp() override {
        ChangerFixture::SetUp();
        StartChanger();
    }
};

TEST_P(AtcRoutes, StepsAndStationsFollowTheRoute) {
    const Route& r = GetParam();
    Load(r.inSpindle);
    // Comes after Load, which fills all four stations, and before Change, whose OnBeginRun copies
    // the table for the run. The row counts from 1 and the rack from 0, so emptyStation 2 clears
    // index 1.
    if (r.emptyStation) rack->SetStationTool(r.emptyStation - 1, 0);
    ASSERT_EQ(Change({r.line}), STOP_NORMAL) << StopText();
    EXPECT_EQ(Trace(), r.trace);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rack->GetStationTool(i), r.stations[i]) << "station " << i + 1;
    EXPECT_EQ(rack->GetCurrentStation(), r.currentStation);
    EXPECT_EQ(ctx->currentTool, r.currentTool);
}

// The rows are built from kReturnTool1, so that list has to stay above this array: objects at
// namespace scope in one source file are initialised in the order they are defined. PlacePrompt
// empties station 2 and still expects tool 2 there, because the "station 2 has T2" step enters it
// after the message.
const Route kRoutes[] = {
    {"Normal", 1, 0, "M6T2", join({{"gate on"}, kReturnTool1, fetch(2), {"G0 X0 Y0", "gate off"}}), {1, 2, 3, 4}, 1, 2},
    {"SameTool", 2, 0, "M6T2", {"gate on", "gate off"}, {1, 2, 3, 4}, 1, 2},
    {"ReferenceInsert",
     1,
     0,
     "M6T0Q1234",
     join({{"gate on"}, kReturnTool1, {"G0 Z0", "G0 X0 Y0", "wizard insert", "gate off"}}),
     {1, 2, 3, 4},
     ATC_STATION_NONE,
     0},
    {"ReferenceRemove",
     0,
     0,
     "M6T0Q4321",
     {"gate on", "wizard remove", "clamp", "gate off"},
     {1, 2, 3, 4},
     ATC_STATION_NONE,
     0},
    {"StrayTool",
     0,
     0,
     "M6T3",
     join({{"gate on", "wizard remove"}, {"G0 X8 Y-3", "G0 Z-2"}, drop(fetch(3), 2), {"G0 X0 Y0", "gate off"}}),
     {1, 2, 3, 4},
     2,
     3},
    {"PlacePrompt",
     1,
     2,
     "M6T2",
     join({{"gate on"},
           kReturnTool1,
           {"msg Please place tool 2 in station 2", "G0 Z0", "station 2 has T2"},
           fetch(2),
           {"G0 X0 Y0", "gate off"}}),
     {1, 2, 3, 4},
     1,
     2},
};

// The row's name becomes part of the test name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(M6, AtcRoutes, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

class AtcToolChange : public ChangerFixture {
protected:
    void SetUp() override {
        ChangerFixture::SetUp();
        StartChanger();
    }
};

// The trace begins with the program's own M3 and M8, "spindle 1" and "on 1". The change then has
// to switch both off right after its gate closes and restore both just before the gate opens
// again.
TEST_F(AtcToolChange, TheSpindleAndCoolantStopForTheChangeAndComeBack) {
    Load(1);
    ASSERT_EQ(Change({"M3 S1000", "M8", "M6T2"}), STOP_NORMAL) << StopText();
    const Steps t = Trace();
    // Keeps the iterator arithmetic below inside the vector when the run produced too few steps.
    ASSERT_GE(t.size(), 6u);
    // Skips the two entries of M3 and M8 and takes indexes 2 to 4.
    EXPECT_EQ(Steps(t.begin() + 2, t.begin() + 5), (Steps{"gate on", "off 1", "spindle 0"}));
    EXPECT_EQ(Steps(t.end() - 3, t.end()), (Steps{"spindle 1", "on 1", "gate off"}));
}

// The collet check sees a tool on this simulated mill, so a plain unload is enough to reach the
// warning. The run pauses once and still ends normally, with tool 1 booked back into station 1.
TEST_F(AtcToolChange, UnloadingChecksTheEmptyColletAndPausesWhenAToolIsSeen) {
    Load(1);
    ASSERT_EQ(Change({"M6T0"}), STOP_NORMAL) << StopText();
    EXPECT_EQ(
        Trace(),
        join({{"gate on"}, kReturnTool1, {"G0 Z0", "air", "clamp", "sleep 10", "empty?", "G0 X0 Y0", "gate off"}}));
    // The pause itself carries no text; the operator reads the warning from the status line
    // checked below.
    EXPECT_EQ(pauses, (std::vector<std::string>{""}));
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), "Warning: Tool detected - collet should be empty.~Continue only if it is safe.");
    EXPECT_EQ(rack->GetStationTool(0), 1);
    EXPECT_EQ(ctx->currentTool, 0);
}

// The same unload as in the test above, which paused once. With 0x2 set in optionFlags the run
// must get through without any pause.
TEST_F(AtcToolChange, Flags2Bit1OnlyLogsAFailedColletCheck) {
    ctx->optionFlags |= 0x2;
    Load(1);
    ASSERT_EQ(Change({"M6T0"}), STOP_NORMAL) << StopText();
    EXPECT_TRUE(pauses.empty());
}

// M6 stands alone on its line, so the tool number has to survive from the T3 before it. Tool 3
// sits in station 3, which the rack reports as index 2.
TEST_F(AtcToolChange, APendingToolFromAnEarlierTWordIsLoaded) {
    Load(1);
    ASSERT_EQ(Change({"T3", "M6"}), STOP_NORMAL) << StopText();
    EXPECT_EQ(ctx->currentTool, 3);
    EXPECT_EQ(rack->GetCurrentStation(), 2);
}

// Q4321 with an empty spindle takes the wizard's remove road, as the ReferenceRemove route shows.
// A wizard that returns 0 has to end the run as an operator stop, not as a parse error.
TEST_F(AtcToolChange, ARefusedWizardStopsTheRunAsTheOperatorDid) {
    atc_operator().referenceToolWizard = [](ControlContext*, int) { return 0; };
    Load(0);
    EXPECT_EQ(Change({"M6T0Q4321"}), STOP_OPERATOR);
}

// Tool 2 is already in the spindle, so this is the shortest change there is, and it must still
// pause at least three times. Trace() leaves pauses out, which is why the started CMD_PAUSE blocks
// are counted directly.
TEST_F(AtcToolChange, SingleStepWithDebugM6PausesAfterEveryStep) {
    rack->cfg.debugM6 = 1;
    ctl_set_run_flags(ctx, RUN_SINGLE_STEP, 1);
    Load(2);
    Prepare({"M6T2"});
    rack->OnBeginRun(ctx);
    Run();
    ctl_set_run_flags(ctx, RUN_SINGLE_STEP, 0);
    EXPECT_GE(StartedOf(CMD_PAUSE).size(), 3u);
}

// A line that must be refused, whether the mill is homed beforehand, and the exact stop text.
struct ErrorCase {
    const char* line;
    bool homed;
    const char* text;
};

class AtcErrors : public ChangerFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(AtcErrors, TheLineFailsWithItsMessage) {
    StartChanger();
    Load(1);
    // Has to follow StartChanger, which marks the mill as homed; set earlier, the unhomed row
    // would run homed.
    ctl_set_run_flags(ctx, RUN_HOMED, GetParam().homed ? 1 : 0);
    EXPECT_EQ(Change({GetParam().line}), STOP_PARSE_ERROR);
    EXPECT_EQ(StopText(), GetParam().text);
    EXPECT_EQ(rack->GetStationTool(0), 1) << "nothing moved";
}

INSTANTIATE_TEST_SUITE_P(M6, AtcErrors,
                         ::testing::Values(ErrorCase{"M6", true, "M6 Requires 'T' code."},
                                           ErrorCase{"M6T2", false, "Reference Point Has Not Been Set!"},
                                           ErrorCase{"M6T50", true, "Invalid 'T' Code"}));

// The changer's gate, waits and checks are all callback commands, so an empty callback list shows
// that its sequence did not run. Index 1 is station 2, which must still hold tool 2.
TEST_F(ChangerFixture, VerifyRunsUseTheManualToolChange) {
    StartChanger();
    Load(1);
    ctl_set_run_flags(ctx, RUN_VERIFY, 1);
    EXPECT_EQ(Change({"M6T2"}), STOP_NORMAL) << StopText();
    ctl_set_run_flags(ctx, RUN_VERIFY, 0);
    EXPECT_TRUE(StartedOf(CMD_CALLBACK).empty());
    EXPECT_EQ(rack->GetStationTool(1), 2) << "the stations stay as they were";
}

}  // namespace atc_tool_change_test

namespace atc_tool_change_test {

TEST_F(AtcToolChange, AnUndeterminedSpindleStationCountsAsNone) {
    Load(0);
    // Replaces the ATC_STATION_NONE that Load(0) has just set, so the order of the two calls
    // matters.
    rack->SetCurrentStation(ATC_STATION_UNKNOWN);
    ctx->currentTool = 0;
    ASSERT_EQ(Change({"M6T2"}), STOP_NORMAL) << StopText();
    EXPECT_EQ(rack->GetCurrentStation(), 1);
    EXPECT_EQ(ctx->currentTool, 2);
}

}  // namespace atc_tool_change_test

namespace atc_tool_change_test {

// The sample mill's Z has its home and its upper limit at 0; the change
// starts below it and the new tool's length differs from the old one's.
struct LengthCase {
    const char* name;
    // Length given for tool 2; every other tool reports 0, so this is also the difference between
    // the old tool and the new one.
    double newToolHeight;
};

class AtcToolLength : public ChangerFixture, public ::testing::WithParamInterface<LengthCase> {
protected:
    void SetUp() override {
        ChangerFixture::SetUp();
        StartChanger();
        // Makes Z 0 the upper limit, so that any overshoot of the retract shows up in limitMask.
        ctx->axes[2].softLimitPos = 0;
        const double height = GetParam().newToolHeight;
        // Captures the height by value because the function stays installed after SetUp has
        // returned.
        kernel_services().tools.height = [height](int tool) { return tool == 2 ? height : 0.0; };
    }
};

// The simulated axes move by the difference to each block's start, polled
// every 5 ms: a retract that started from the length-corrected return point
// instead of where Z stands ran past Z 0 into the limit (shorter tool) or
// stopped short of Z 0 (longer tool). The retract ends exactly at the limit:
// the rounding of the summed 5 ms steps must not trip it either.
TEST_P(AtcToolLength, TheRetractStartsWhereZStandsAndTheChangeEndsAtZ0) {
    Load(1);
    // The G53 move parks Z at machine -1, below home, so the change has to begin with a real
    // retract.
    ASSERT_EQ(Change({"G53G0Z-1", "M6T2"}), STOP_NORMAL) << StopText();
    const std::vector<exec_test::Started> rapids = StartedOf(CMD_RAPID);
    ASSERT_GE(rapids.size(), 2u);
    // rapids[0] is the program's own G53 move, so index 1 is the first rapid of the change.
    const Point4* retractStart = block_start_point(&rapids[1].copy);
    ASSERT_NE(retractStart, nullptr);
    EXPECT_DOUBLE_EQ((*retractStart)[2], -1.0) << "the retract starts where Z stands";
    EXPECT_EQ(ctx->limitMask.load(), 0);
    // Summed steps need not land on exactly 0, hence the tolerance; the limit check above allows
    // none.
    EXPECT_NEAR(ctx->axes[2].position, 0.0, 1e-9);
    EXPECT_EQ(ctx->currentTool, 2);
    EXPECT_EQ(rack->GetCurrentStation(), 1);
}

// From Z -1, a retract that wrongly counted from -1.25 would rise 1.25 and end at 0.25, past the
// limit. One that counted from -0.5 would rise only 0.5 and stop at -0.5.
INSTANTIATE_TEST_SUITE_P(M6, AtcToolLength,
                         ::testing::Values(LengthCase{"ShorterTool", -0.25}, LengthCase{"LongerTool", 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace atc_tool_change_test
