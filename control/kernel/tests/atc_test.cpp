// The tool changer base: which operations it takes part in, the run start
// and end it watches, the T word and the station check.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "control/kernel/exec/atc_m6.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/tool_change_words.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/sim/sim_backend.h"
#include "control/kernel/tests/exec_test_support.h"

namespace {

using exec_test::EngineFixture;

// The ten slots the changer hooks, by their place in the table.
const std::vector<int> kHookedSlots = {31, 32, 0, 36, 41, 43, 40, 53, 61, 54};

// The table is read as a row of pointer-sized entries, so slot 2 starts two pointer widths in.
// Copying the bytes allows entries with different function signatures to be compared. The slot
// must be below CONTROLLER_OPS_SLOTS.
const void* slot_of(const ControllerOps& ops, int slot) {
    const void* entry = nullptr;
    std::memcpy(&entry, reinterpret_cast<const char*>(&ops) + slot * sizeof(void*), sizeof entry);
    return entry;
}

// A changer that counts the run starts and ends that reach it.
class CountingChanger : public CATC {
public:
    // The count goes up before the base class answers, so a start that the base refuses is counted
    // as well.
    int OnBeginRun(ControlContext* ctx) override {
        ++begins;
        return CATC::OnBeginRun(ctx);
    }
    int OnEndRun(ControlContext* ctx) override {
        ++ends;
        return CATC::OnEndRun(ctx);
    }
    int begins = 0, ends = 0;
};

// Starts a simulated mill with or without an active changer and collects the texts and window
// messages it sends, so tests can check them without any window.
class ToolChanger : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Tools 0..5 are defined, tool t sits in station t (shown 1-based).
        ToolLibraryAccess& tools = kernel_services().tools;
        // The count reaches past the defined tools, so tool 7 is a number within the count that
        // the library does not define.
        tools.count = [] { return 9; };
        tools.defined = [](int t) { return t >= 0 && t <= 5; };
        tools.station = [](int t) { return t; };
        // The lambdas capture this fixture, so they must not be called once it is gone.
        kernel_services().messageBox = [this](const std::string& text, bool) { shown.push_back(text); };
        kernel_services().postMainWindow = [this](uint32_t message, uintptr_t, intptr_t) { posted.push_back(message); };
    }
    void StartWith(bool simatc) {
        // The switch has to be answered before StartMill, because the changer is made during that
        // start.
        kernel_services().commandLineSwitch = [simatc](const char* name) {
            return simatc && std::string(name) == "SIMATC";
        };
        StartMill("SimATCNumHolders=6\n");
        changer = ctx->toolChanger;
        ASSERT_NE(changer, nullptr);
    }
    // A counting changer in place of the one controller start made.
    CountingChanger* AttachCounting() {
        // The context's changer is replaced outright: the old one is deleted, the new one stored
        // before Attach runs, and the fixture's own pointer renewed so that it does not keep the
        // deleted object.
        delete ctx->toolChanger;
        auto* counting = new CountingChanger();
        ctx->toolChanger = counting;
        EXPECT_EQ(counting->Attach(ctx), 1);
        changer = counting;
        return counting;
    }
    std::string LastError() { return StopText(); }

    CATC* changer = nullptr;
    std::vector<std::string> shown;
    std::vector<uint32_t> posted;
};

TEST_F(ToolChanger, PlainChangerHooksNothingAndTheTWordSelectsTheTool) {
    // Without the switch a changer object still exists, with its six stations, but it is inactive
    // and the context keeps pointing at the shared table.
    StartWith(false);
    EXPECT_FALSE(changer->active);
    EXPECT_EQ(changer->stationCount, 6);
    EXPECT_EQ(ctx->ops, &sim_operations());
    EXPECT_EQ(RunLines({"T3"}), STOP_NORMAL);
    ASSERT_EQ(StartedOf(CMD_SELECT_TOOL).size(), 1u);
    EXPECT_EQ(StartedOf(CMD_SELECT_TOOL)[0].copy.intValue, 3);
    EXPECT_EQ(ctx->currentTool, 3);
    EXPECT_EQ(RunLines({"T7"}), STOP_PARSE_ERROR);
    EXPECT_EQ(StopText(), "Invalid 'T' Code");
    // The refused T7 must leave the tool from the earlier T3 in place.
    EXPECT_EQ(ctx->currentTool, 3);
}

TEST_F(ToolChanger, ActiveChangerPatchesTheContextsCopyOnly) {
    // This copy is taken before the start, so that any later write to the shared table shows up as
    // a difference.
    const ControllerOps pristine = sim_operations();
    StartWith(true);
    ASSERT_TRUE(changer->active);
    ASSERT_NE(ctx->ops, &sim_operations());
    for (int slot = 0; slot < CONTROLLER_OPS_SLOTS; ++slot) {
        const bool hooked = std::find(kHookedSlots.begin(), kHookedSlots.end(), slot) != kHookedSlots.end();
        // The comparison works both ways: a hooked slot must differ and every other slot must not,
        // so an extra hook fails as surely as a missing one.
        EXPECT_EQ(slot_of(*ctx->ops, slot) != slot_of(pristine, slot), hooked) << "slot " << slot;
        EXPECT_EQ(slot_of(sim_operations(), slot), slot_of(pristine, slot)) << "shared table, slot " << slot;
    }
    // The next start without a changer runs the back-end's own table.
    app_settings().SetWritesSuppressed(true);
    ctl_shutdown(ctx);
    kernel_services().commandLineSwitch = [](const char*) { return false; };
    ASSERT_EQ(ctl_init(ctx, CONTROLLER_SIMULATION), 1);
    EXPECT_EQ(ctx->ops, &sim_operations());
}

// The calls go through the context's table, so they pass the hooks. In both modes the hooks answer
// 1 without reaching the changer.
TEST_F(ToolChanger, VerifyAndEstimateBypassRunStartAndEnd) {
    StartWith(true);
    CountingChanger* counting = AttachCounting();
    ctl_set_run_flags(ctx, RUN_VERIFY, 1);
    EXPECT_EQ(ctx->ops->ops_begin_run(ctx), 1);
    EXPECT_EQ(ctx->ops->ops_end_run(ctx), 1);
    ctl_set_run_flags(ctx, RUN_VERIFY, 0);
    ctx->estimating = 1;
    EXPECT_EQ(ctx->ops->ops_begin_run(ctx), 1);
    EXPECT_EQ(ctx->ops->ops_end_run(ctx), 1);
    ctx->estimating = 0;
    EXPECT_EQ(counting->begins + counting->ends, 0);
    // The same calls with both modes off must arrive once each, which proves that the zero above
    // was not due to a changer that was never attached.
    EXPECT_EQ(ctx->ops->ops_begin_run(ctx), 1);
    EXPECT_EQ(ctx->ops->ops_end_run(ctx), 1);
    EXPECT_EQ(counting->begins, 1);
    EXPECT_EQ(counting->ends, 1);
}

TEST_F(ToolChanger, RunStartCopiesTheTablesAndRunEndForgetsAnUnconfirmedTool) {
    StartWith(true);
    // Station 2, tool 3 and the current tool are made to agree before the start, so the values
    // read back below can only come from the copying at run start.
    changer->SetStationTool(2, 3);
    changer->SetCurrentStation(2);
    ctx->currentTool = 3;
    EXPECT_EQ(ctx->ops->ops_begin_run(ctx), 1);
    EXPECT_EQ(changer->GetRunStationTool(2), 3);
    EXPECT_EQ(changer->GetRunStation(), 2);
    EXPECT_EQ(ctx->ops->ops_end_run(ctx), 1);  // the base collet cannot tell: no tool
    EXPECT_EQ(ctx->currentTool, 0);
    EXPECT_EQ(changer->GetCurrentStation(), ATC_STATION_NONE);

    // An inactive changer refuses the run with 0 and shows the message once. Comparing the whole
    // vector also proves that the earlier start and end showed nothing.
    changer->active = false;  // its start-up failed
    EXPECT_EQ(ctx->ops->ops_begin_run(ctx), 0);
    EXPECT_EQ(shown, std::vector<std::string>{
                         "You cannot run a program until the ATC\ninitializes properly at program startup"});
}

TEST_F(ToolChanger, TWordOnlyRecordsThePendingToolWithAnAutomaticChanger) {
    StartWith(true);
    ctx->currentTool = 1;
    // The T word leaves tool 1 in the spindle and starts no select block; the 4 waits in the
    // interpreter for a later M6.
    EXPECT_EQ(RunLines({"T4"}), STOP_NORMAL);
    EXPECT_TRUE(StartedOf(CMD_SELECT_TOOL).empty());
    EXPECT_EQ(ctx->currentTool, 1);
    EXPECT_TRUE(engine->interp->toolPending);
    EXPECT_EQ(engine->interp->pendingTool, 4);
    // A manual-change changer lets the T word select the tool at once.
    changer->manualChange = 1;
    EXPECT_EQ(RunLines({"T2"}), STOP_NORMAL);
    EXPECT_EQ(StartedOf(CMD_SELECT_TOOL).size(), 1u);
    EXPECT_EQ(ctx->currentTool, 2);
}

TEST_F(ToolChanger, ValidateStationsEmptiesWhatTheLibraryContradicts) {
    StartWith(true);
    struct Case {
        const char* what;
        std::vector<int> stations;  // tools of stations 0..5
        int currentStation;
        int currentTool;
        int result;
        std::vector<int> after;
        int stationAfter;
        int toolAfter;
    };
    // Stations are indexed from 0 but the library's numbers from 1, so tool 2 belongs at index 1.
    // In "wrong station" it sits at index 0 and is removed there, and as it was also the spindle
    // tool, that becomes 0. In "spindle tool elsewhere" the table is right and stays; only the
    // current station is in doubt, because it holds tool 1 while the spindle has 3.
    const Case cases[] = {
        {"consistent", {1, 2, 0, 4, 0, 0}, 1, 2, 1, {1, 2, 0, 4, 0, 0}, 1, 2},
        {"not determined stays",
         {1, 0, 0, 0, 0, 0},
         ATC_STATION_UNKNOWN,
         0,
         1,
         {1, 0, 0, 0, 0, 0},
         ATC_STATION_UNKNOWN,
         0},
        {"none stays", {0, 0, 0, 0, 0, 0}, ATC_STATION_NONE, 0, 1, {0, 0, 0, 0, 0, 0}, ATC_STATION_NONE, 0},
        {"wrong station", {2, 0, 0, 0, 0, 0}, 0, 2, 0, {0, 0, 0, 0, 0, 0}, ATC_STATION_UNKNOWN, 0},
        {"undefined tool", {0, 0, 0, 0, 0, 7}, ATC_STATION_NONE, 1, 0, {0, 0, 0, 0, 0, 0}, ATC_STATION_NONE, 1},
        {"spindle tool elsewhere", {1, 0, 3, 0, 0, 0}, 0, 3, 0, {1, 0, 3, 0, 0, 0}, ATC_STATION_UNKNOWN, 3},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 6; ++i) changer->SetStationTool(i, c.stations[i]);
        changer->SetCurrentStation(c.currentStation);
        ctx->currentTool = c.currentTool;
        // Set to 1 beforehand, so that a 0 afterwards can only be the work of ValidateStations.
        changer->SetConfigVerified(1);
        posted.clear();
        EXPECT_EQ(changer->ValidateStations(), c.result) << c.what;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(changer->GetStationTool(i), c.after[i]) << c.what << " station " << i;
        EXPECT_EQ(changer->GetCurrentStation(), c.stationAfter) << c.what;
        EXPECT_EQ(ctx->currentTool, c.toolAfter) << c.what;
        EXPECT_EQ(changer->configVerified, c.result) << c.what;
        // A failed check posts exactly one message and a good one posts none, which is why posted
        // is cleared for each case.
        EXPECT_EQ(posted, c.result ? std::vector<uint32_t>{} : std::vector<uint32_t>{1235}) << c.what;
    }
}

// What the kernel's M6 hands an installed planner, and what it does with
// the planner's answer. The planner here plans nothing of its own.
struct PlannerRecord {
    // The single line that record_renew hands out again and again. The vector below stores copies,
    // as the line itself is reset for the next change.
    AtcChangeLine line;
    std::vector<AtcChangeLine> planned;  // the line as each plan call saw it
    int discarded = 0, sequences = 0;
    int32_t answer = 0;
};
// The planner is a set of plain functions that cannot carry state of their own, so they share this
// record. Each test and each case must reset it.
PlannerRecord g_record;

// The returned line belongs to the global record, not to the kernel, so record_discard has nothing
// to free and only counts.
AtcChangeLine* record_renew(AtcChangeLine*) {
    g_record.line = AtcChangeLine{};
    return &g_record.line;
}
void record_discard(AtcChangeLine*) { ++g_record.discarded; }
int32_t record_plan(ControlContext*, CATC*, AtcChangeLine* line) {
    g_record.planned.push_back(*line);
    return g_record.answer;
}
// With an engine this is a running step, and -1 ends the sequence at once. Without one the block
// is being let go, and the state pointer is cleared first.
int32_t end_at_once(ExecEngine* engine, CommandBlock* sequence) {
    if (engine)
        sequence->sequence.step = -1;
    else
        sequence->sequence.state = nullptr;  // the record is not the block's to free
    return 1;
}
CommandBlock* record_sequence(CATC*, AtcChangeLine* line) {
    ++g_record.sequences;
    // The line travels as the sequence's state, which is why end_at_once has to detach it later.
    return block_new_sequence(kToolChangeSequence, line, end_at_once);
}
std::string record_warning() { return "near the changer"; }
const AtcChangePlanner kRecordingPlanner{record_renew, record_discard, record_plan, record_sequence, record_warning};

class AutomaticM6 : public ToolChanger {
protected:
    void SetUp() override {
        ToolChanger::SetUp();
        g_record = PlannerRecord{};
        StartWith(true);
        // The planner is a global setting and outlives the fixture, so TearDown takes it out again
        // before the engine goes.
        atc_set_change_planner(&kRecordingPlanner);
        // The simulation registered the manual change for M6 (group 1, code 9).
        for (ActionEntry& action : ctx->actions)
            if (action.group == 1 && action.code == 9) action.function = kernel_services().atcToolChangeAction;
        ctl_set_run_flags(ctx, RUN_HOMED, 1);
        ctx->currentTool = 1;
    }
    void TearDown() override {
        atc_set_change_planner(nullptr);
        ToolChanger::TearDown();
    }
};

TEST_F(AutomaticM6, ThePlannerGetsTheLinesWordsAndTheKernelKeepsTheParser) {
    struct Case {
        std::vector<std::string> lines;
        int32_t answer;
        int32_t newTool, reference, removal;
        int sequences, discarded;
        int32_t interpTool;  // the interpreter's tool after the line
    };
    // Q1234 sets the reference variant; Q4321 with T0 sets reference and removal. In the T4, M6
    // case the tool comes from the earlier line. The last case has the planner answer
    // IERR_HOOK_FINISHED: the line is discarded, no sequence is made, and the run still ends
    // normally.
    const Case cases[] = {
        {{"M6 T3"}, 0, 3, 0, 0, 1, 0, 3},
        {{"M6 T3 Q1234"}, 0, 3, 1, 0, 1, 0, 3},
        {{"M6 T0 Q4321"}, 0, 0, 1, 1, 1, 0, 0},
        {{"T4", "M6"}, 0, 4, 0, 0, 1, 0, 4},
        // Nothing to change: the change is dropped and no sequence follows.
        {{"M6 T1 Q1234"}, IERR_HOOK_FINISHED, 1, 1, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const std::string what = c.lines.back();
        g_record = PlannerRecord{};
        g_record.answer = c.answer;
        ASSERT_EQ(RunLines(c.lines), STOP_NORMAL) << what << ": " << StopText();
        ASSERT_EQ(g_record.planned.size(), 1u) << what;
        const AtcChangeLine& seen = g_record.planned[0];
        // The old tool is 1 in every case, because the recorded sequence ends without changing
        // ctx->currentTool. Only the interpreter's tool moves on.
        EXPECT_EQ(seen.oldTool, 1) << what;
        EXPECT_EQ(seen.newTool, c.newTool) << what;
        EXPECT_EQ(seen.referenceVariant, c.reference) << what;
        EXPECT_EQ(seen.removalVariant, c.removal) << what;
        EXPECT_EQ(g_record.sequences, c.sequences) << what;
        EXPECT_EQ(g_record.discarded, c.discarded) << what;
        EXPECT_EQ(engine->interp->currentTool, c.interpTool) << what;
        if (c.lines.size() > 1) {
            EXPECT_FALSE(engine->interp->toolPending) << "the M6 takes the pending tool";
        }
    }
}

// With no T word on the line and none pending, the program stops as a parse error before the
// planner is asked, although tool 1 is in the spindle.
TEST_F(AutomaticM6, WithoutATWordNothingIsPlanned) {
    EXPECT_EQ(RunLines({"M6"}), STOP_PARSE_ERROR);
    EXPECT_TRUE(g_record.planned.empty());
    EXPECT_EQ(g_record.sequences, 0);
}

// Fractions are cut towards zero: 3.9 gives 3 and -2.5 gives -2. Both ends of the range are shut
// out, so 2147483646 is kept while 2147483647 and -2147483648 give 0. NaN needs its own case
// because it compares false with every limit, and converting it to an integer is undefined.
TEST(ToolWordWhole, KeepsWholeNumbersInRangeAndZeroesTheRest) {
    struct Case {
        double value;
        int32_t whole;
    };
    const Case cases[] = {
        {3.0, 3},
        {3.9, 3},
        {-2.5, -2},
        {2147483646.0, 2147483646},
        {2147483647.0, 0},
        {-2147483647.0, -2147483647},
        {-2147483648.0, 0},
        {1e12, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(tool_word_whole(c.value), c.whole) << c.value;
}

}  // namespace
