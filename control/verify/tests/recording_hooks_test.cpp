#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "control/kernel/tests/run_test_support.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_library.h"
#include "control/verify/centerline_player.h"
#include "control/verify/recording_hooks.h"
#include "control/verify/solid_player.h"
#include "control/verify/tests/recorder_test_support.h"
#include "control/verify/verify_session.h"

namespace {

using namespace verify;
using verify_test::FixedWindow;
using verify_test::LoggingPlayer;

// The run host of the program: the window's session records every run.
struct VerifyHost : HeadlessRunHost {
    void InstallRecordingHooks(ControlContext* ctx) override {
        if (session) session->InstallRecordingHooks(ctx);
        if (afterInstall) afterInstall();
    }
    std::function<void()> afterInstall;
    void FinishRecording(ControlContext* ctx) override {
        if (beforeFinish) beforeFinish();
        if (session) session->RemoveRecordingHooks(ctx);
    }
    std::function<void()> beforeFinish;
    VerifySession* session = nullptr;
};

class RecordingHooksTest : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        StartMill();
        run_set_host(&verifyHost);
    }
    void TearDown() override {
        session.reset();
        RunFixture::TearDown();
    }
    // `paced`: a window's session, with its player thread pacing a verify
    // run; otherwise a recording alone, as ncrun makes it.
    void MakeSession(int playerType, int speedIndex, bool paced = true, const std::string& profile = "") {
        VerifySession::Options options;
        options.recordPath = temp.File("VERIFY.NCP");
        options.profilePath = profile;
        options.playerThread = options.pacing = paced;
        session = std::make_unique<VerifySession>(options);
        session->Settings().playerType = playerType;
        session->SetSpeedIndex(speedIndex);
        session->showMessage = [this](unsigned id) { messages.push_back(id); };
        ASSERT_TRUE(session->Create(&window));
        verifyHost.session = session.get();
    }
    // What the recording holds, replayed into a logging player.
    std::vector<verify_test::Call> Recorded() {
        LoggingPlayer player;
        double position[3] = {0, 0, 0};
        int64_t offset = 0;
        std::lock_guard guard(session->Lock());
        do {
            EXPECT_EQ(session->Recorder()->Replay(offset, position, &player), 1);
        } while (offset != 0);
        return player.calls;
    }
    void WaitForPlayer() {
        for (int i = 0; i < 2000 && session->IsReplaying(); ++i) usleep(1000);
    }

    verify_test::TempFolder temp;
    FixedWindow window;
    VerifyHost verifyHost;
    std::unique_ptr<VerifySession> session;
    std::vector<unsigned> messages;
};

constexpr const char* kProgram =
    "G90 G0 X1 Y1\r\n"
    "G91 G0 Z1\r\n"
    "G90 G1 X2 F20\r\n"
    "G2 X2 Y-1 I0 J-1\r\n"
    "M2\r\n";
constexpr int kLineMoves = 3;

TEST_F(RecordingHooksTest, AVerifyRunRecordsFromTheInitialToolPositionAndPacesBySpeed) {
    MakeSession(PLAYER_CENTERLINE, 0);
    session->Settings().initialToolPos = {0, 0, 0.5};
    const uint64_t before = manualClock.now_ms();
    ASSERT_EQ(RunProgram(kProgram, true).stopCode, STOP_NORMAL);
    const uint64_t slow = manualClock.now_ms() - before;
    EXPECT_FALSE(recording_hooks_installed());
    const auto calls = Recorded();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0].kind, "tool");
    EXPECT_DOUBLE_EQ(calls[0].tool.diameter, 0.125);  // no tool library: tool 0 undefined
    EXPECT_EQ(calls[1].kind, "rapid");
    EXPECT_EQ(calls[1].mask & 7, 3);
    EXPECT_EQ(calls[2].kind, "rapid");
    EXPECT_NEAR(calls[2].p[2], 1.5, 1e-6);  // Z from the initial 0.5
    EXPECT_EQ(calls[3].kind, "feed");
    EXPECT_NEAR(calls[3].p[0], 2, 1e-6);
    // The simulated mill moves along the arc's chords; the recording keeps
    // the arc.
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls.back().kind, "arc");
    EXPECT_NEAR(calls.back().p[0], 2, 1e-6);
    EXPECT_NEAR(calls.back().p[1], -1, 1e-6);
    EXPECT_NEAR(calls.back().centre[1], -1, 1e-6);
    // Three line moves at index 0: two seconds each.
    EXPECT_GE(slow, kLineMoves * 2000u);
    WaitForPlayer();
    EXPECT_GT(session->CenterLine()->LineCount(), 9u + 3u);

    session->SetSpeedIndex(12);
    const uint64_t start = manualClock.now_ms();
    ASSERT_EQ(RunProgram(kProgram, true).stopCode, STOP_NORMAL);
    EXPECT_LT(manualClock.now_ms() - start, slow - kLineMoves * 2000u + 1000u);
}

// Lines 1 to 4 leave incremental mode, a feed and a position behind; a
// verify from line 5 draws nothing of them: one positioning move from the
// initial tool position to where the program stands at line 5, then line 5
// itself, read with the modal state the lines before it built.
TEST_F(RecordingHooksTest, AVerifyFromALineDrawsFromThatLineWithTheModalStateBuilt) {
    MakeSession(PLAYER_CENTERLINE, 12);
    session->Settings().initialToolPos = {0, 0, 0.5};
    const char* program =
        "G90 G0 X1 Y1\r\n"
        "G91\r\n"
        "G0 X1\r\n"
        "G1 Y1 F20\r\n"
        "X1\r\n"
        "Y-1\r\n"
        "M2\r\n";
    ctl_set_start_line(ctx, 4);  // line 5, counted from 0
    const RunOutcome outcome = RunProgram(program, true);
    ASSERT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    const auto calls = Recorded();
    std::vector<std::string> kinds;
    for (const auto& call : calls) kinds.push_back(call.kind);
    ASSERT_EQ(kinds, (std::vector<std::string>{"tool", "feed", "feed", "feed"}));
    // Z stays at the initial tool position's height throughout.
    const double expected[3][2] = {{2, 2}, {3, 2}, {3, 1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 2; ++k) EXPECT_NEAR(calls[1 + i].p[k], expected[i][k], 1e-6);
        EXPECT_EQ(calls[1 + i].mask & 4, 0);
    }
    // The verify leaves the machine where it stood, and the next verify
    // starts from the top again.
    EXPECT_NEAR(At(0), 0, 1e-9);
    EXPECT_EQ(RunProgram(program, true).stopCode, STOP_NORMAL);
    EXPECT_EQ(Recorded().size(), 1u + 5u);
}

TEST_F(RecordingHooksTest, ARealRunRecordsDisplayedPositionsAndRestoresTheInitialToolPosition) {
    MakeSession(PLAYER_CENTERLINE, 12);
    session->Settings().initialToolPos = {7, 8, 9};
    ctl_set_run_flags(ctx, RUN_VERIFY_WHILE_RUNNING, 1);
    ASSERT_EQ(RunProgram("G0 X1 Y2 Z-1\r\nG1 X3 F100\r\nM2\r\n", false).stopCode, STOP_NORMAL);
    const auto calls = Recorded();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1].kind, "rapid");
    EXPECT_NEAR(calls[1].p[0], 1, 1e-6);
    EXPECT_NEAR(calls[1].p[1], 2, 1e-6);
    EXPECT_NEAR(calls[1].p[2], -1, 1e-6);
    EXPECT_NEAR(calls[2].p[0], 3, 1e-6);
    EXPECT_EQ(session->Settings().initialToolPos, (Vec3{7, 8, 9}));
    EXPECT_EQ(session->PauseMs(), 0u);
    EXPECT_NEAR(At(0), 3, 1e-6);
}

// Turning and zooming the view store the settings while a real run lends
// the initial tool position to the machine's position: the operator's own
// is what is stored, so that a run that never ends properly cannot replace it.
TEST_F(RecordingHooksTest, SavesDuringARealRunStoreTheOperatorsInitialToolPosition) {
    const std::string profile = temp.File("App.ini");
    MakeSession(PLAYER_CENTERLINE, 12, true, profile);
    session->Settings().initialToolPos = {7, 8, 9};
    ctl_set_run_flags(ctx, RUN_VERIFY_WHILE_RUNNING, 1);
    Vec3 lent{};
    verifyHost.afterInstall = [&] {
        lent = session->Settings().initialToolPos;
        session->RotateView(0, 5);
        session->ZoomView(1.1);
    };
    ASSERT_EQ(RunProgram("G0 X1 Y2 Z-1\r\nM2\r\n", false).stopCode, STOP_NORMAL);
    verifyHost.afterInstall = nullptr;
    ASSERT_NE(lent, (Vec3{7, 8, 9})) << "the run lends the position to the machine's";
    VerifySettings stored;
    stored.Load(profile);
    EXPECT_EQ(stored.initialToolPos, (Vec3{7, 8, 9}));
    EXPECT_DOUBLE_EQ(stored.viewTheta, session->Settings().viewTheta);
}

// A player held off from drawing, for as long as a verify runs.
class HeldPlayer {
public:
    explicit HeldPlayer(VerifySession& session) : thread_([this, &session] { Hold(session); }) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return holding_; });
    }
    // True when the hold had to be given up at its bound: the run waited.
    bool Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        thread_.join();
        return gaveUp_;
    }

private:
    static constexpr auto kBound = std::chrono::seconds(60);
    void Hold(VerifySession& session) {
        std::lock_guard view(session.Lock());
        std::unique_lock lock(mutex_);
        holding_ = true;
        changed_.notify_all();
        gaveUp_ = !changed_.wait_for(lock, kBound, [this] { return released_; });
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false, released_ = false, gaveUp_ = false;
    std::thread thread_;
};

// At the fastest speed a verify runs as fast as the kernel runs it: it goes
// through while the player cannot draw at all (the old pacing waited for the
// player after every move), and the player then draws every move.
TEST_F(RecordingHooksTest, AtTheFastestSpeedTheRunWaitsForNoMoveAndThePictureIsComplete) {
    MakeSession(PLAYER_CENTERLINE, kFastestSpeed);
    constexpr int kMoves = 5000;
    std::string program = "G90 G1 F50\r\n";
    for (int i = 0; i < kMoves; ++i)
        program += std::string(i % 2 ? "X0.5" : "X2.5") + " Y" + std::to_string(0.1 + i * 0.0003) + "\r\n";
    program += "M2\r\n";
    // Held from the start of the recording on.
    std::optional<HeldPlayer> held;
    verifyHost.afterInstall = [&] { held.emplace(*session); };
    const RunOutcome outcome = RunProgram(program, true);
    verifyHost.afterInstall = nullptr;
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->Release()) << "the run waited for the player";
    ASSERT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    for (int i = 0; i < 30000 && session->IsReplaying(); ++i) usleep(1000);
    ASSERT_FALSE(session->IsReplaying());
    std::size_t feeds = 0;
    for (const PixelLine& line : session->CenterLine()->Lines()) feeds += line.pen == PEN_FEED;
    EXPECT_EQ(feeds, static_cast<std::size_t>(kMoves));
}

// An engine that cannot open its stock.
class BrokenEngine : public SolidEngine {
public:
    int Open(PlayerWindow*, const VerifySettings&) override { return 0; }
    int Move(const double*, bool) override { return 0; }
    int Arc(int, bool, const double*, const double*) override { return 0; }
    int DefineTool(const ToolValues&) override { return 0; }
    void Redraw() override {}
};

// A player that cannot be opened must not hold a verify run for ever, nor
// keep the player thread spinning.
TEST_F(RecordingHooksTest, AVerifyRunEndsWhenThePlayerCannotBeOpened) {
    set_solid_engine_factory([] { return std::make_unique<BrokenEngine>(); });
    MakeSession(PLAYER_SOLID, 12);
    set_solid_engine_factory(default_solid_engine_factory());
    ASSERT_EQ(RunProgram(kProgram, true).stopCode, STOP_NORMAL);
    EXPECT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), IDS_VERIFY_PLAYER_RESET_ERROR);
    WaitForPlayer();
    EXPECT_FALSE(session->IsReplaying());
}

TEST_F(RecordingHooksTest, StopRedrawGoesOnWithLaterRecordsOnlyAndResetWaitsWhileHidden) {
    MakeSession(PLAYER_CENTERLINE, 12);
    ASSERT_EQ(RunProgram(kProgram, true).stopCode, STOP_NORMAL);
    WaitForPlayer();
    session->Redraw(false);
    EXPECT_EQ(session->ReplayOffset(), session->Recorder()->Tell());
    bool visible = false;
    session->isVisible = [&visible] { return visible; };
    const int64_t recorded = session->Recorder()->Tell();
    session->ResetStock();
    EXPECT_TRUE(session->ResetPending());
    EXPECT_EQ(session->Recorder()->Tell(), recorded);
    visible = true;
    session->OnShown();
    EXPECT_FALSE(session->ResetPending());
    EXPECT_EQ(session->Recorder()->Tell(), 0);
}

// Arcs in each plane, a full circle and a helix, as the back-ends run them:
// the simulated mill and the stepper card move along an arc's chords,
// NextMove and the networked controller take it whole (a helix is always
// cut into chords). Either way, and in a verify run as in a real one, each
// arc is recorded once, as an arc.
struct ArcRun {
    const char* name;
    bool wholeArcs;
    bool verifyOnly;
};

void PrintTo(const ArcRun& run, std::ostream* out) { *out << run.name; }

class ArcRecordingTest : public RecordingHooksTest, public ::testing::WithParamInterface<ArcRun> {};

constexpr const char* kArcProgram =
    "G90 G17 G0 X1 Y1\r\n"
    "G1 Z-0.1 F20\r\n"
    "G2 X3 Y1 I1 J0\r\n"
    "G3 X1 Y1 I-1 J0\r\n"
    "G18 G2 X2 Z-0.1 I0.5 K0\r\n"
    "G17 G3 X2 Y2 Z-0.8 I0 J0.5\r\n"
    "M2\r\n";

TEST_P(ArcRecordingTest, EachArcIsRecordedOnceAsAnArc) {
    MakeSession(PLAYER_CENTERLINE, 12);
    if (GetParam().wholeArcs) ctx->capabilities |= CAP_MODE_FLAG;
    if (!GetParam().verifyOnly) ctl_set_run_flags(ctx, RUN_VERIFY_WHILE_RUNNING, 1);
    ASSERT_EQ(RunProgram(kArcProgram, GetParam().verifyOnly).stopCode, STOP_NORMAL);
    const auto calls = Recorded();
    std::vector<std::string> kinds;
    for (const auto& call : calls) kinds.push_back(call.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"tool", "rapid", "feed", "arc", "arc", "arc", "arc"}));
    ASSERT_EQ(calls.size(), 7u);
    struct Expected {
        double end[3];
        double centre[3];
        int plane;
        bool ccw;
    };
    const Expected arcs[] = {
        {{3, 1, -0.1}, {1, 0, 0}, 0, false},
        {{1, 1, -0.1}, {-1, 0, 0}, 0, true},
        {{2, 1, -0.1}, {0.5, 0, 0}, 1, false},
        {{2, 2, -0.8}, {0, 0.5, 0}, 0, true},
    };
    for (int i = 0; i < 4; ++i) {
        const auto& got = calls[3 + i];
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got.p[k], arcs[i].end[k], 1e-6);
            EXPECT_NEAR(got.centre[k], arcs[i].centre[k], 1e-6);
        }
        EXPECT_EQ(got.plane, arcs[i].plane);
        EXPECT_EQ(got.ccw, arcs[i].ccw);
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ArcRecordingTest,
                         ::testing::Values(ArcRun{"ChordsVerify", false, true}, ArcRun{"ChordsRun", false, false},
                                           ArcRun{"WholeVerify", true, true}, ArcRun{"WholeRun", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A recording that nothing paces takes a verify run's arcs whole, where a
// paced one follows their chords: the records are the same to the last bit,
// for arcs in each plane, helices, full circles, tiny and large radii.
constexpr const char* kChordWalkProgram =
    "G90 G17 G0 X1 Y1\r\n"
    "G1 Z-0.1 F20\r\n"
    "G2 X3.0007 Y1 I1.00035 J0\r\n"
    "G3 X1 Y1 I-1.00035 J0\r\n"
    "G2 X1 Y1 I0.3 J0.7\r\n"
    "G3 X1.0006 Y1 Z-0.25 I0.0003 J0\r\n"
    "G18 G2 X2 Z-0.1 I0.5 K0\r\n"
    "G18 G3 X2.2 Y0.9 Z-0.3 I0.1 K-0.1\r\n"
    "G19 G2 Y3 Z-0.3 J1 K0\r\n"
    "G19 G3 Y1 Z-0.3 J-1.3 K0.7\r\n"
    "G17 G91 G2 X2.345 Y-0.5 I1.1 J0.2\r\n"
    "G90 G17 G3 X2 Y2 Z-0.8 I0 J0.5\r\n"
    "M2\r\n";

TEST_F(RecordingHooksTest, AnUnpacedRecordingOfWholeArcsHoldsWhatTheirChordsRecord) {
    const auto record = [this](bool paced) {
        MakeSession(PLAYER_CENTERLINE, 12, paced);
        EXPECT_EQ(RunProgram(kChordWalkProgram, true).stopCode, STOP_NORMAL);
        EXPECT_EQ(ctx->recordingTakesArcsWhole, 0u);  // cleared with the hooks
        auto calls = Recorded();
        WaitForPlayer();
        verifyHost.session = nullptr;
        session.reset();
        return calls;
    };
    const auto chords = record(true);
    const auto whole = record(false);
    ASSERT_EQ(whole.size(), chords.size());
    // The full circle is recorded as its two halves.
    EXPECT_EQ(std::count_if(whole.begin(), whole.end(), [](const auto& c) { return c.kind == "arc"; }), 11);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(whole[i].kind, chords[i].kind);
        EXPECT_EQ(whole[i].mask, chords[i].mask);
        EXPECT_EQ(whole[i].plane, chords[i].plane);
        EXPECT_EQ(whole[i].ccw, chords[i].ccw);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(whole[i].p[k], chords[i].p[k]);
            EXPECT_EQ(whole[i].centre[k], chords[i].centre[k]);
        }
    }
}

// The machine follows the drawing of a paced verify run; a recording alone
// (ncrun's) has nobody following it, and leaves the axes as a verify run
// without a recording does: the records are the same either way.
TEST_F(RecordingHooksTest, OnlyAPacedVerifyRunShowsTheMachineAtEachMovesEnd) {
    std::vector<std::vector<verify_test::Call>> recordings;
    double atEnd[2] = {-1, -1};  // where the machine stands as the run ends
    verifyHost.beforeFinish = [&] {
        atEnd[0] = At(0);
        atEnd[1] = At(1);
    };
    for (const bool paced : {true, false}) {
        SCOPED_TRACE(paced);
        MakeSession(PLAYER_CENTERLINE, 12, paced);
        ASSERT_EQ(RunProgram("G90 G0 X1 Y2\r\nG1 X3 F20\r\nM2\r\n", true).stopCode, STOP_NORMAL);
        EXPECT_DOUBLE_EQ(atEnd[0], paced ? 3.0 : 0.0);
        EXPECT_DOUBLE_EQ(atEnd[1], paced ? 2.0 : 0.0);
        recordings.push_back(Recorded());
        WaitForPlayer();
        verifyHost.session = nullptr;
        session.reset();
    }
    verifyHost.beforeFinish = nullptr;
    ASSERT_EQ(recordings[0].size(), 3u);  // the tool, the rapid, the feed
    ASSERT_EQ(recordings[1].size(), recordings[0].size());
    for (std::size_t i = 0; i < recordings[0].size(); ++i) {
        EXPECT_EQ(recordings[1][i].kind, recordings[0][i].kind);
        EXPECT_EQ(recordings[1][i].mask, recordings[0][i].mask);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(recordings[1][i].p[k], recordings[0][i].p[k]);
    }
}

// The sample mill's tools, as the program's tool library while it lives.
struct SampleToolLibrary {
    SampleToolLibrary() : saved(kernel_services().tools) {
        const std::string path = (sample_mill_folder() / "Tools.INI").string();
        auto library = std::make_shared<CToolLibrary>();
        library->Load(path);
        install_tool_library_access(kernel_services(), library);
        set_app_tool_library(library, path);
    }
    ~SampleToolLibrary() {
        set_app_tool_library(nullptr, "");
        kernel_services().tools = saved;
    }
    ToolLibraryAccess saved;
};

// A tool word selects the tool and takes its length from the table: one
// change, one tool record; a tool already in the spindle records nothing.
TEST_F(RecordingHooksTest, EachToolChangeIsRecordedOnce) {
    SampleToolLibrary tools;
    for (const bool verifyOnly : {true, false}) {
        SCOPED_TRACE(verifyOnly);
        MakeSession(PLAYER_CENTERLINE, 12);
        if (!verifyOnly) ctl_set_run_flags(ctx, RUN_VERIFY_WHILE_RUNNING, 1);
        const RunOutcome outcome = RunProgram("T2\r\nG1 X1 F20\r\nT2\r\nT3\r\nM2\r\n", verifyOnly);
        ASSERT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
        std::vector<int> tools;
        for (const auto& call : Recorded())
            if (call.kind == "tool") tools.push_back(call.tool.number);
        EXPECT_EQ(tools, (std::vector<int>{0, 2, 3}));
    }
}

// The players start with tool 0 of the library as it stands, also when the
// library holds no tool 0: the recording's stand-in tool is not taken then.
TEST_F(RecordingHooksTest, ThePlayersInitialToolIsToolZeroOfTheLibrary) {
    MakeSession(PLAYER_CENTERLINE, 12);
    const auto initial_tool = [this] {
        session->OnReplayRequest();
        std::lock_guard guard(session->Lock());
        return session->Player()->InitialTool();
    };
    const auto empty = std::make_shared<CToolLibrary>();
    set_app_tool_library(empty, "");
    const ToolValues undefined = initial_tool();
    EXPECT_EQ(tool_record_for(ctx, 0).diameter, 0.125) << "the recording keeps its stand-in";
    set_app_tool_library(nullptr, "");
    EXPECT_EQ(undefined.number, 0);
    EXPECT_EQ(undefined.shape, 0);
    EXPECT_EQ(undefined.diameter, 0);
    EXPECT_EQ(undefined.length, empty->GetDrawingHeight());
    EXPECT_EQ(undefined.angle, 90);

    SampleToolLibrary tools;
    const ToolValues defined = initial_tool();
    const ToolValues recorded = tool_record_for(ctx, 0);
    EXPECT_EQ(defined.shape, recorded.shape);
    EXPECT_EQ(defined.diameter, recorded.diameter);
    EXPECT_EQ(defined.length, recorded.length);
    EXPECT_EQ(defined.angle, recorded.angle);
}

TEST_F(RecordingHooksTest, TiltStopsAtTheEndsAndTurningWrapsAround) {
    MakeSession(PLAYER_CENTERLINE, 12);
    session->Settings().viewPhi = 178;
    session->Settings().viewTheta = 0;
    session->RotateView(-5, 5);
    EXPECT_DOUBLE_EQ(session->Settings().viewPhi, 180);
    EXPECT_DOUBLE_EQ(session->Settings().viewTheta, 355);
    session->Settings().viewPhi = 3;
    session->RotateView(5, 0);
    EXPECT_DOUBLE_EQ(session->Settings().viewPhi, 0);
    session->ZoomView(1.1);
    EXPECT_NEAR(session->Settings().relativeScale, 0.88, 1e-12);
}

}  // namespace
