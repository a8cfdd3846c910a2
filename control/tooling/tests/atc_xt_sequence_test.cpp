// The turret tool changes as the engine runs them on the simulated mill
// with the simulated turret ("XTSim"): the commands of each road through the
// XT and 45K step tables, and the sub-sequence call stack.
#include <gtest/gtest.h>

#include "control/tooling/atc_xt.h"
#include "control/tooling/tests/atc_kind_fixture.h"

namespace {

using atc_test::Steps;

std::string turret_cfg(int flags, int stations, const std::string& extra = "") {
    std::string text =
        "Settings for Automatic Tool Changer\n{\nX:\t\t\t8\nY:\t\t\t-2\nZ:\t\t\t-3\n"
        "KP:\t\t\t1\nKI:\t\t\t1\nKD:\t\t\t1\nIL:\t\t\t1\nVEL:\t\t\t1\nACC:\t\t\t1\n"
        "OriginOffset:\t\t0\nFlags:\t\t\t" +
        std::to_string(flags) + "\n";
    for (int i = 1; i <= stations; ++i) text += "StnOff" + std::to_string(i) + ":\t\t0\n";
    return text + "DZ:\t\t\t\t1.5\n" + extra + "}";
}

class TurretSequence : public atc_test::KindFixture {
protected:
    void StartXt(int flags = 0x4000) {
        StartKind("XTSim", turret_cfg(flags, 20));
        ASSERT_NE(dynamic_cast<CAtcXTSim*>(changer), nullptr);
        ASSERT_EQ(changer->sequenceGenerator, atc_xt_sequence);
    }
};

// The simulation back-end starts none of the spindle's orientation, lock,
// homing or waits (the NextMove back-end carries them out), so they do not
// show here. The unload into station 1 (turret steps 0, 3, 8 and 5 with their waits)
// and the load from station 2 (1, 4, 7 clamp, 5, 6).
const Steps kUnloadHead = {"gate on",         "turret 0(0)", "G0 Z-3",      "spindle stopped",
                           "wait turret",     "turret 3(0)", "wait turret", "turret 8(0)",
                           "at station 4096", "T0",          "wait turret"};
const Steps kUnloadTail = {"turret 5(0)", "wait turret"};
const Steps kLoad = {"turret 1(1)", "G0 Z-4.5",    "wait turret", "turret 4(0)", "wait turret",  "turret 7(0)",
                     "wait turret", "G0 Z-3",      "sleep 500",   "full?",       "at station 1", "T2",
                     "wait turret", "turret 5(0)", "wait turret", "turret 6(0)", "G0 Z0",        "gate off"};

TEST_F(TurretSequence, AChangeUnloadsIntoItsStationAndLoadsTheNewTool) {
    StartXt();
    LoadTools(1);
    ASSERT_EQ(RunChange({"M6 T2"}), STOP_NORMAL);
    EXPECT_EQ(Trace(), atc_test::join({kUnloadHead, kUnloadTail, kLoad}));
    EXPECT_EQ(changer->GetCurrentStation(), 1);
}

TEST_F(TurretSequence, FlagsBit1000LeavesOutTheChangerInAfterTheUnload) {
    StartXt(0x5000);
    LoadTools(1);
    ASSERT_EQ(RunChange({"M6 T2"}), STOP_NORMAL);
    EXPECT_EQ(Trace(), atc_test::join({kUnloadHead, kLoad}));
}

TEST_F(TurretSequence, TheToolInTheSpindleOnlyStopsAndRestartsTheSpindle) {
    StartXt();
    LoadTools(1);
    ASSERT_EQ(RunChange({"M3 S1000", "M6 T1"}), STOP_NORMAL);
    EXPECT_EQ(Trace(), (Steps{"spindle 1", "gate on", "spindle 0", "spindle 1", "gate off"}));
}

TEST_F(TurretSequence, AnEmptySpindleIsLoadedWithoutAnUnload) {
    StartXt();
    LoadTools(0);
    ASSERT_EQ(RunChange({"M6 T2"}), STOP_NORMAL);
    EXPECT_EQ(Trace(), (Steps{"gate on",     "turret 1(1)", "spindle stopped", "G0 Z-4.5",    "wait turret",
                              "turret 4(0)", "wait turret", "turret 7(0)",     "wait turret", "G0 Z-3",
                              "sleep 500",   "full?",       "at station 1",    "T2",          "wait turret",
                              "turret 5(0)", "wait turret", "turret 6(0)",     "G0 Z0",       "gate off"}));
}

TEST(TurretCallStack, AFifthNestedCallIsRefused) {
    ToolChangeJob job;
    int32_t counter = 10;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(atc_seq_call(&job, counter, 200 + i), 1);
        counter += 1;
    }
    EXPECT_EQ(atc_seq_call(&job, counter, 300), 0);
    EXPECT_EQ(counter, 204) << "a refused call changes nothing";
    std::vector<int32_t> popped;
    while (atc_seq_return(&job, counter)) popped.push_back(counter);
    EXPECT_EQ(popped, (std::vector<int32_t>{203, 202, 201, 10}));
}

}  // namespace
