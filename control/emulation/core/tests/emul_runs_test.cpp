// Runs, the reference run, alarms and the emergency stop of the emulated
// control on the simulated sample mill.

#include "control/emulation/core/tests/emul_fixture.h"

#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_message_screen.h"
#include "control/services/common/wall_clock.h"
#include "control/services/language/translate.h"
#include "platform/sync/app_exit.h"

#include <cstring>

namespace {

using emul_test::EmulFixture;

class EmulRuns : public EmulFixture {
protected:
    void OpenHomed(const std::string& overrides = "") {
        StartSampleMill(overrides);
        Home();
        WriteProgram("O0001.FNC", "G90 G00 X0 Y0\nG00 X1\nG00 Y-1\nM30\n");
        Open();
        doc->CheckAlarms();
        screenLog.clear();
    }
    double X() { return Position(0); }
    // A fixed calendar for the time stamps.
    shell::ScopedWallClock wallClock{[] { return std::time_t{1700000000}; }};
    std::string Stamp() { return shell::format_date_time(true) + " - "; }
};

TEST_F(EmulRuns, MemCycleStartRunsFromTheCurrentBlock) {
    OpenHomed();
    emul::ScopedEmulationScreen messages(*doc);
    doc->m_nCurrentBlock = 2;  // from the move to Y-1
    Key(1238);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_RUNNING));
    EXPECT_EQ(ctx->startLine, 2);
    WaitRun();
    // Positioned where the blocks before it leave the machine, then run.
    EXPECT_NEAR(X(), 1.0, 1e-9);
    EXPECT_NEAR(Position(1), -1.0, 1e-9);
    // After a normal end the program screen goes back to the start.
    EXPECT_EQ(doc->m_nCurrentBlock, 0);
}

TEST_F(EmulRuns, PrgTestVerifiesWithoutMoving) {
    OpenHomed();
    Key(1221);
    Key(1238);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_VERIFY));
    WaitRun();
    EXPECT_NEAR(X(), 0.0, 1e-9);
}

TEST_F(EmulRuns, MdiRunsTheKeyedBlocksAndGraphVerifiesTheProgram) {
    OpenHomed();
    Key(1203);                                // MDI
    EXPECT_TRUE(doc->CycleStart() == false);  // no blocks: nothing
    doc->m_mdiBlocks = {"G00 X2 ;", "G00 Y-0.5 ;"};
    Key(1238);
    EXPECT_EQ(doc->m_bMdiRun, 1);
    WaitRun();
    EXPECT_NEAR(X(), 2.0, 1e-9);
    EXPECT_NEAR(Position(1), -0.5, 1e-9);
    doc->SetScreen(6, 2, true);
    Key(1238);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_VERIFY));
    EXPECT_EQ(doc->m_bMdiRun, 0);
    WaitRun();
    EXPECT_NEAR(X(), 2.0, 1e-9);
}

TEST_F(EmulRuns, WhereTheFrameRunsNothingOnlyVerifyRunsStart) {
    OpenHomed();
    host.machineRuns = false;
    Key(1238);  // MEM
    EXPECT_FALSE(ctx->HasRunFlags(RUN_RUNNING));
    EXPECT_EQ(doc->m_strMessage, emul::kMachineRunRefused);
    Key(1203);  // MDI
    doc->m_mdiBlocks = {"G00 X2 ;"};
    doc->m_strMessage.clear();
    Key(1238);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_RUNNING));
    EXPECT_EQ(doc->m_bMdiRun, 0);
    EXPECT_EQ(doc->m_strMessage, emul::kMachineRunRefused);
    // The program test and the GRAPH screen verify, as the frame's Verify does.
    Key(1221);
    Key(1238);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_VERIFY));
    EXPECT_TRUE(doc->m_strMessage.empty());
    WaitRun();
    Key(1221);
    doc->SetScreen(6, 0, true);
    Key(1238);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_VERIFY));
    WaitRun();
    EXPECT_NEAR(X(), 0.0, 1e-9);
}

TEST_F(EmulRuns, CyclePauseAndResume) {
    OpenHomed();
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);  // a run under way
    Key(1240);
    ctl_set_run_flags(ctx, RUN_VERIFY, 1);
    Key(1240);
    Key(1238);
    ctl_set_run_flags(ctx, RUN_RUNNING | RUN_VERIFY, 0);
    EXPECT_EQ(host.events.back(), "resume");
    EXPECT_NE(std::find(host.events.begin(), host.events.end(), "command 32792"), host.events.end());
    EXPECT_NE(std::find(host.events.begin(), host.events.end(), "command 32775"), host.events.end());
}

TEST_F(EmulRuns, ReferenceRunFromHomeThenJog) {
    StartSampleMill();
    WriteProgram("O0001.FNC", "X0");
    Open();
    ASSERT_EQ(doc->m_nMode, 3);
    doc->CheckAlarms();
    ASSERT_EQ(doc->m_nAlarmBits, 8);
    Key(1238);
    EXPECT_EQ(doc->m_bHoming, 1);
    EXPECT_EQ(host.events.back(), "homing invalid");
    // While homing only the stopping and looking keys act.
    Key(1201);
    Key(1234);
    EXPECT_EQ(doc->m_nMode, 3);
    EXPECT_EQ(doc->m_nSpindleOverride, 100);
    WaitRun();
    EXPECT_TRUE(ctx->HasRunFlags(RUN_HOMED));
    doc->CheckAlarms();  // the not-referenced alarm goes
    doc->CheckAlarms();  // unchanged bits, no run: JOG
    EXPECT_EQ(doc->m_bHoming, 0);
    EXPECT_EQ(doc->m_nMode, 4);
}

TEST_F(EmulRuns, ReferenceRunRefusedWithEStop) {
    StartSampleMill();
    Open();
    Key(1247);  // simulated emergency stop on
    doc->CheckAlarms();
    ASSERT_EQ(doc->m_nAlarmBits, 8 | 32);
    Key(1238);
    EXPECT_EQ(doc->m_bHoming, 0);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_RUNNING));
}

TEST_F(EmulRuns, AlarmsGoToHistoryInOrderAndShowTheMessageScreen) {
    StartSampleMill();
    Open();
    ctx->inputs.Set(0, true);
    ctx->inputs.Set(1, true);
    EXPECT_TRUE(doc->CheckAlarms());
    EXPECT_EQ(doc->m_nScreen, 5);
    EXPECT_EQ(doc->m_alarms,
              (std::vector<std::string>{"Reference Machine !", "Unable to continue until the E-Stop is released !",
                                        "Unable to continue until the Shield is closed !"}));
    ASSERT_EQ(doc->m_alarmHistory.size(), 11u);
    EXPECT_EQ(doc->m_alarmHistory[0], Stamp() + "Unable to continue until the Shield is closed !");
    EXPECT_EQ(doc->m_alarmHistory[1], Stamp() + "Unable to continue until the E-Stop is released !");
    EXPECT_EQ(doc->m_alarmHistory[2], Stamp() + "Reference Machine !");
    EXPECT_FALSE(doc->CheckAlarms());
    // Released on the MESSAGE screen: redrawn with what is left.
    ctx->inputs.Set(0, false);
    ctx->inputs.Set(1, false);
    Home();
    screenLog.clear();
    EXPECT_TRUE(doc->CheckAlarms());
    EXPECT_TRUE(doc->m_alarms.empty());
    EXPECT_EQ(screenLog.front(), "activate 5");
    EXPECT_EQ(doc->m_alarmHistory[0], Stamp() + "Unable to continue until the Shield is closed !");
}

TEST_F(EmulRuns, SoftwareLimitTextNamesTheAxis) {
    OpenHomed();
    // The simulation reports limits at its poll; set them as a back-end
    // would, after the poll, through a slot of the ops table.
    doc->CheckAlarms();
    struct Limits {
        static int poll(ControlContext* c) {
            c->limitMask = 1;
            c->negLimitMask = 1;
            c->softLimitMask = 1;
            return 1;
        }
    };
    const ControllerOps* saved = ctx->ops;
    ControllerOps ops = *saved;
    ops.ops_poll_status = &Limits::poll;
    ctx->ops = &ops;
    EXPECT_TRUE(doc->CheckAlarms());
    const std::string text = "Negative X Software Limit Hit - Move away from limit.";
    EXPECT_EQ(doc->m_alarms, std::vector<std::string>{text});
    EXPECT_EQ(doc->m_alarmHistory[0], Stamp() + text);
    EXPECT_EQ(doc->m_nLimitBits, 0x111);
    EXPECT_EQ(doc->m_nAlarmBits, 1);
    ctx->ops = saved;
}

TEST_F(EmulRuns, SimulatedEStopLatchesAndAborts) {
    OpenHomed();
    Key(1247);
    EXPECT_TRUE(ctx->inputs.Test(0));
    EXPECT_EQ(ctx->stopCode, 2);
    doc->CheckAlarms();
    EXPECT_TRUE(doc->IsLampLit(1247));
    Key(1247);
    EXPECT_FALSE(ctx->inputs.Test(0));
}

TEST_F(EmulRuns, EStopDoesNothingWhenInputZeroIsIgnored) {
    OpenHomed("[INPUT0]\nIgnore=1\n");
    host.wheelActive = true;
    Key(1247);
    EXPECT_FALSE(ctx->inputs.Test(0));
    // A key that does nothing leaves the jog style alone.
    EXPECT_TRUE(host.wheelActive);
}

class StuckRunHost : public emul::HeadlessEmulHost {
public:
    int Wait(uint32_t ms) override {
        ++waits;
        platform::sleep_ms(ms);
        return quitAfter && waits >= quitAfter ? 0 : 1;
    }
    int waits = 0;
    int quitAfter = 0;
};

TEST_F(EmulRuns, AbortWaitEndsAfterItsBoundOrWhenTheProgramQuits) {
    OpenHomed();
    StuckRunHost stuck;
    emul::CEmulDoc waiting(paths, ctx, stuck);
    // A run that never ends: the flag stays set whatever the abort does.
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    waiting.AbortAndWait(2);
    EXPECT_EQ(stuck.waits, 25);  // 5000 ms in steps of 200
    EXPECT_FALSE(stuck.events.empty());
    stuck.waits = 0;
    stuck.quitAfter = 3;
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    waiting.AbortAndWait(2);
    EXPECT_EQ(stuck.waits, 3);
    ctl_set_run_flags(ctx, RUN_RUNNING, 0);
}

TEST_F(EmulRuns, PaneMessagesBecomeDocumentState) {
    OpenHomed();
    char block[256] = {};
    std::memcpy(block + 0 * 16, "1.2345\t678901234", 16);  // X absolute: 16 bytes, 12 shown
    std::memcpy(block + (1 * 4 + 2) * 16, "-0.5000", 7);   // Y machine
    doc->OnPositionsText(block);
    EXPECT_EQ(doc->m_positionTexts[0], "1.2345\t67890");
    EXPECT_EQ(doc->m_positionTexts[2 * 4 + 1], "-0.5000");
    EXPECT_EQ(screenLog.back(), "positions");
    doc->OnPositionsText(nullptr);
    for (int i = 0; i < 12; ++i) doc->OnStatusText(0, "  text " + std::to_string(i) + " ");
    doc->OnStatusText(0, "   ");
    ASSERT_EQ(doc->m_operatorMessages.size(), 11u);
    EXPECT_EQ(doc->m_operatorMessages.front(), "text 11");
    screenLog.clear();
    doc->OnIdleRefresh();
    EXPECT_EQ(screenLog, std::vector<std::string>{"update"});
}

}  // namespace
