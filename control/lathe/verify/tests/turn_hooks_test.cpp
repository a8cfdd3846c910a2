/*
 * Runs a short program on a simulated lathe and checks what the verify engine's hooks record of
 * it. The run host passes the start and end of recording on to the engine, whose recorder writes
 * VERIFY.NCP in a temporary folder; the tests then replay that recording into a list of calls. An
 * engine has to be made before the program runs, because the host does nothing without one. Verify
 * runs, a live run and a record file that cannot be created are covered.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "control/kernel/tests/run_test_support.h"
#include "control/lathe/verify/tests/recording_player.h"
#include "control/lathe/verify/turn_hooks.h"
#include "control/lathe/verify/turn_verify_engine.h"
#include "control/verify/tests/recorder_test_support.h"

namespace lathe_verify {
namespace {

// Z and X, as the sample lathe lists them.
const char* kRunLathe =
    "[Settings]\n"
    "NumAxes=2\nRapidFeed=600\nMaxFeed=600\nInit=1\nFlags=0\nDefaultRunFeed=50\n"
    "[Axis0]\nID=Z\nStroke=40\nSoftLimNeg=-20\nSoftLimPos=20\n"
    "[Axis1]\nID=X\nStroke=40\nSoftLimNeg=-20\nSoftLimPos=20\n"
    "[OUTPUT0]\nDesc=Spindle\nReset=1\n";

// The engine pointer is borrowed from the fixture. While it is null both calls do nothing, so the
// host can be set before an engine exists.
struct EngineHost : HeadlessRunHost {
    void InstallRecordingHooks(ControlContext* ctx) override {
        if (engine) engine->InstallRecordingHooks(ctx);
    }
    void FinishRecording(ControlContext* ctx) override {
        if (engine) engine->RemoveRecordingHooks(ctx);
    }
    TurnVerifyEngine* engine = nullptr;
};

// Gives the engine a drawing area of fixed size without a real window; requests to redraw are
// dropped.
struct FixedWindow : verify::PlayerWindow {
    int ClientWidth() const override { return 320; }
    int ClientHeight() const override { return 200; }
    void Invalidate(int, int, int, int) override {}
};

class TurnHooksTest : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        // The lathe's code table: Z is axis 0 and X axis 1.
        std::filesystem::copy_file(
            sample_mill_folder().parent_path().parent_path() / "+SimLathe2/#SIML0001/Machine.COD",
            folder.path() / "Machine.COD", std::filesystem::copy_options::overwrite_existing);
        // Start follows the copying, so that the controller comes up with the lathe's code table
        // in its folder.
        Start(kRunLathe);
        run_set_host(&engineHost);
    }
    void TearDown() override {
        // The engine goes first, while the controller that it was hooked to still exists.
        engine.reset();
        RunFixture::TearDown();
    }
    void MakeEngine(bool replayThread) {
        TurnVerifyEngine::Options options;
        options.recordPath = temp.File("VERIFY.NCP");
        options.replayThread = replayThread;
        engine = std::make_unique<TurnVerifyEngine>(options);
        // Every tool number gets the same triangle (0,0), (0.1,0), (0.1,0.1); its six values are
        // the 3 points expected in the tool record.
        engine->toolOutline = [](int) { return std::vector<double>{0, 0, 0.1, 0, 0.1, 0.1}; };
        ASSERT_TRUE(engine->Create(&window));
        // An empty pause keeps the replay from spending real time between moves.
        engine->Player()->pause = [](int) {};
        engineHost.engine = engine.get();
    }
    std::vector<PlayedCall> Recorded() {
        RecordingPlayer player;
        double position[4] = {0, 0, 0, 0};
        int64_t offset = 0;
        // The lock is held over the whole replay, since the engine's own replay thread may be
        // using the same recorder.
        std::lock_guard guard(engine->Lock());
        do {
            // Each call moves the offset past what it has replayed and sets it back to 0 at the
            // end of the recording, which ends the loop.
            EXPECT_EQ(engine->Recorder()->Replay(offset, position, &player), 1);
        } while (offset != 0);
        return player.calls;
    }

    verify_test::TempFolder temp;
    FixedWindow window;
    EngineHost engineHost;
    std::unique_ptr<TurnVerifyEngine> engine;
};

constexpr const char* kProgram =
    "G90 G0 Z1 X0.5\r\n"
    "G1 Z0.25 F20\r\n"
    "M2\r\n";

TEST_F(TurnHooksTest, VerifyRunRecordsFromTheInitialToolPositionWithXNegated) {
    MakeEngine(true);
    ASSERT_EQ(RunProgram(kProgram, true).stopCode, STOP_NORMAL);
    EXPECT_FALSE(turn_hooks_installed());
    EXPECT_FALSE(engine->HooksInstalled());
    const auto calls = Recorded();
    // The tool comes first, then one record for each of the two moves; M2 adds none. The program's
    // X0.5 is recorded as -0.5, while Z keeps its sign.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].what, "tool");
    EXPECT_EQ(calls[0].count, 3);
    EXPECT_EQ(calls[1].what, "rapid");
    EXPECT_NEAR(calls[1].a[0], 1, 1e-6);
    EXPECT_NEAR(calls[1].a[1], -0.5, 1e-6);
    EXPECT_EQ(calls[2].what, "feed");
    EXPECT_NEAR(calls[2].a[0], 0.25, 1e-6);
    // No pause outside live runs.
    EXPECT_EQ(engine->PauseMs(), 0u);
}

// A stopped replay thread does not hold a verify run.
TEST_F(TurnHooksTest, VerifyRunEndsWithoutAReplayThread) {
    MakeEngine(false);
    ASSERT_EQ(RunProgram(kProgram, true).stopCode, STOP_NORMAL);
    EXPECT_EQ(Recorded().size(), 3u);
}

TEST_F(TurnHooksTest, LiveRunRecordsRelativeToTheMachineAndRestoresTheStart) {
    MakeEngine(true);
    // Taken before the run, because a live run records from where the machine stands and has to
    // put these two values back when it ends.
    const double before[2] = {engine->Player()->Setup().initToolPos[0], engine->Player()->Setup().initToolPos[1]};
    ctl_set_run_flags(ctx, RUN_VERIFY_WHILE_RUNNING, 1);
    ASSERT_EQ(RunProgram(kProgram, false).stopCode, STOP_NORMAL);
    // Unlike a verify run, this one really moves the machine: Z ends at the programmed 0.25.
    EXPECT_NEAR(At(0), 0.25, 1e-6);
    const auto calls = Recorded();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NEAR(calls[1].a[1], -0.5, 1e-6);
    EXPECT_EQ(engine->Player()->Setup().initToolPos[0], before[0]);
    EXPECT_EQ(engine->Player()->Setup().initToolPos[1], before[1]);
    EXPECT_EQ(engine->PauseMs(), 0u);
    EXPECT_FALSE(turn_hooks_installed());
}

// The run's start restarts the recording; a record file that cannot be
// created is reported, through the full replay the start asks for.
TEST_F(TurnHooksTest, ARunWhoseRecordFileCannotBeCreatedSaysSo) {
    MakeEngine(false);
    std::vector<unsigned> shown;
    engine->showMessage = [&shown](unsigned id) { shown.push_back(id); };
    // The path is blocked only after MakeEngine, which requires Create to succeed. A directory of
    // the same name then makes it impossible to open the file for writing.
    std::filesystem::remove(temp.File("VERIFY.NCP"));
    std::filesystem::create_directory(temp.File("VERIFY.NCP"));
    RunProgram(kProgram, true);
    // Comparing the whole list also shows that the message comes once and not for every record
    // that fails; nothing has been recorded either.
    EXPECT_EQ(shown, std::vector<unsigned>{IDS_TURN_PLAYER_RESET_ERROR});
    EXPECT_EQ(engine->Recorder()->Tell(), 0);
}

}  // namespace
}  // namespace lathe_verify
