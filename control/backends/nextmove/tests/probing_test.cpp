// Whole runs on the simulated card: probe moves against a surface the card
// simulates, their capture and retry paths, and tool-height measuring on
// the sample mill's sensor.
#include <algorithm>

#include "control/backends/nextmove/tests/nm_run_fixture.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_library.h"
#include "control/backends/nextmove/backend/nm_measure_tool.h"
#include "control/kernel/core/block_list.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/parse/parse_context.h"

namespace nextmove::testing {
namespace {

constexpr int kProbeInput = 14;  // card bit of input 118 on the sample mill
constexpr int kMoveRelative = 276;

long relative_moves(nmcard::NextMoveCard& card) {
    const auto codes = card.command_codes();
    return std::count(codes.begin(), codes.end(), kMoveRelative);
}

double tool_height(int tool) { return app_tool_library()->GetTool(tool).Height; }

// The sample mill has the tool-height sensor only (0x100); these probe moves
// are made on a machine that also has the touch probe fitted (0x20) on the
// same input.
const char* const kTouchProbe = "[Settings]\nOptions=0x120\n";

TEST_F(NmRun, ProbeMoveCapturesAtTheSurfaceAndReturnsUp) {
    Start(kTouchProbe);
    Card("probe-surface 2 -0.25 " + std::to_string(kProbeInput));
    const RunOutcome outcome = Run("G90 G20\nG28 X0 Y0 Z0\nG0 X1\nG37 Z-1 F20\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_TRUE(SawStatus("Digitizing Next Point..."));
    EXPECT_NEAR(Position(2), 0.0, 1e-3);  // back up after the touch
    EXPECT_EQ(relative_moves(card_.card()), 0);
}

struct FailedProbe {
    const char* name;
    const char* card;  // what is wrong on the card
    int stopCode;
    long retries;  // probing steps made
};

class ProbeFailures : public NmRun, public ::testing::WithParamInterface<FailedProbe> {};

// Touching at the start stops before anything moves; a touch the card does
// not capture is retried four times before the run stops.
TEST_P(ProbeFailures, StopTheRun) {
    Start(kTouchProbe);
    Card("probe-surface 2 -0.25 " + std::to_string(kProbeInput));
    Card(GetParam().card);
    const RunOutcome outcome = Run("G90 G20\nG28 X0 Y0 Z0\nG37 Z-0.5 F20\nM2\n");
    EXPECT_EQ(outcome.stopCode, GetParam().stopCode) << outcome.text;
    EXPECT_EQ(relative_moves(card_.card()), GetParam().retries);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeFailures,
                         ::testing::Values(FailedProbe{"TouchingBeforeTheMove", "probe-surface 2 0.5 14",
                                                       STOP_PROBE_EARLY, 0},
                                           FailedProbe{"NoCapture", "capture-fault 1", STOP_PROBE_NO_CAPTURE, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NmRun, WithoutTheProbeOptionTheDigitizeMoveIsAnError) {
    Start("[Settings]\nOptions=0\n");
    const RunOutcome outcome = Run("G90 G20\nG37 Z-0.5 F20\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_PARSE_ERROR);
    EXPECT_NE(outcome.text.find("Probe Option not installed."), std::string::npos) << outcome.text;
}

// The sample's sensor is at X4 Y-4; the tool touches it at Z -0.5: its
// library height becomes -0.5 (its length register 0.5).
TEST_F(NmRun, MeasuringStoresTheCapturedHeight) {
    Start();
    Card("probe-surface 2 -0.5 " + std::to_string(kProbeInput));
    const RunOutcome outcome = Run("G90 G20\nG28 X0 Y0 Z0\nT2 M6\nG131.2\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_TRUE(SawStatus("Measuring Tool Height using Sensor"));
    EXPECT_NEAR(tool_height(2), -0.5, 1e-4);
    EXPECT_TRUE(app_tool_library()->IsModified());
    EXPECT_NEAR(Position(0), 4.0, 1e-3);  // over the sensor, lifted back
    EXPECT_NEAR(Position(1), -4.0, 1e-3);
    EXPECT_NEAR(Position(2), 0.0, 1e-3);
}

struct MeasuredCase {
    const char* name;
    const char* units;
    const char* words;  // of the G131.2 line
    int stopCode;
    double height;  // tool 2's library height afterwards
};

class Measuring : public NmRun, public ::testing::WithParamInterface<MeasuredCase> {};

// Tool 2 stands in the library at -0.25 (length 0.25) and touches at -0.5:
// its length changes by 0.25 inch (6.35 mm). A tolerance at or below the
// change stops the run; P1 measures and checks without storing.
TEST_P(Measuring, ChecksAndStoresAsTheWordsSay) {
    Start();
    Card("probe-surface 2 -0.5 " + std::to_string(kProbeInput));
    const MeasuredCase& c = GetParam();
    const RunOutcome outcome =
        Run(std::string("G90 ") + c.units + "\nG28 X0 Y0 Z0\nT2 M6\nG131.2 " + c.words + "\nM2\n");
    EXPECT_EQ(outcome.stopCode, c.stopCode) << outcome.text;
    EXPECT_TRUE(SawStatus("Measuring Tool Height using Sensor"));
    EXPECT_NEAR(tool_height(2), c.height, 1e-4);
    EXPECT_EQ(app_tool_library()->IsModified(), c.height != -0.25);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Measuring,
    ::testing::Values(MeasuredCase{"WithinTheTolerance", "G20", "Q0.3", STOP_NORMAL, -0.5},
                      MeasuredCase{"BeyondTheTolerance", "G20", "Q0.2", STOP_TOOL_CHECK, -0.25},
                      MeasuredCase{"WithinTheToleranceInMillimetres", "G21", "Q7", STOP_NORMAL, -0.5},
                      MeasuredCase{"BeyondTheToleranceInMillimetres", "G21", "Q6", STOP_TOOL_CHECK, -0.25},
                      MeasuredCase{"MeasureOnly", "G20", "P1", STOP_NORMAL, -0.25},
                      MeasuredCase{"CheckOnly", "G20", "P1 Q0.2", STOP_TOOL_CHECK, -0.25}),
    [](const auto& info) { return std::string(info.param.name); });

struct OrientingCase {
    const char* name;
    const char* technology;  // of the spindle
    const char* words;       // of the G131.2 line
    bool measured;
    bool spindleAfter;  // on at the pause after measuring
};

class MeasuringOnOrientingSpindles : public NmRun, public ::testing::WithParamInterface<OrientingCase> {};

// Tool 2 asks for the spindle to turn a quarter before it touches. A
// spindle that orients stops, homes and turns for it and starts again
// afterwards; P99 only orients (and is ignored by a spindle that cannot).
TEST_P(MeasuringOnOrientingSpindles, OrientBeforeTheTouch) {
    const OrientingCase& c = GetParam();
    Start(std::string("[Spindle]\nTechnology=") + c.technology + "\n", "",
          "[Tools]\nToolCount=100\nHeightSensorPosition=4,-4,-3\n"
          "[Tool02]\nType=1\nDesc=end mill\nDiam=0.25\nHeight=-0.25\nHeightSensorInfo=3,0,0,0.25\n");
    Card("probe-surface 2 -0.5 " + std::to_string(kProbeInput));
    std::vector<bool> spindleAtPause;
    onPause = [&] { spindleAtPause.push_back(CardOutput(kSpindleOutput)); };
    const RunOutcome outcome =
        Run(std::string("G90 G20\nG28 X0 Y0 Z0\nT2 M6\nM3 S1000\nG131.2 ") + c.words + "\nM0\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_EQ(SawStatus("Measuring Tool Height using Sensor"), c.measured);
    EXPECT_NEAR(tool_height(2), c.measured ? -0.5 : -0.25, 1e-4);
    ASSERT_EQ(spindleAtPause.size(), 2u);  // the tool change, the M0
    EXPECT_EQ(spindleAtPause[1], c.spindleAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeasuringOnOrientingSpindles,
                         ::testing::Values(OrientingCase{"TurretSpindle", "1", "", true, true},
                                           OrientingCase{"TurretSpindleOrientOnly", "1", "P99", false, true},
                                           OrientingCase{"PlainSpindleMeasuresWithoutTurning", "4", "", true, true},
                                           OrientingCase{"PlainSpindleIgnoresOrientOnly", "4", "P99", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The measuring sequence's commands as the engine takes them, generated on
// the started machine with the interpreter's spindle as a case leaves it.
struct SpindleAtZeroCase {
    const char* name;
    bool orientOnly;  // P99
    bool homed;       // the interpreter has the spindle homed
    bool homes;       // the sequence emits a spindle homing
    std::vector<double> orientAngles;
    // The turn back to 0 at the serial spindle's orientation speed, the turn
    // for the tool at the touch probe's spindle feed.
    std::vector<double> orientSpeeds;
    double angleAfter;  // the interpreter's spindle angle afterwards
};

class MeasuringSpindleAtZero : public NmRun, public ::testing::WithParamInterface<SpindleAtZeroCase> {
protected:
    struct Emitted {
        bool homes = false;
        std::vector<double> angles, speeds;  // of the orientations
    };

    Emitted Generate(InterpreterContext* in, bool orientOnly) {
        Emitted emitted;
        ExecEngine* engine = ctx_->engine;
        if (orientOnly) parse_set_address(in->parse, 'P' - 'A', 99);
        BlockList out{};
        EXPECT_EQ(nm_measure_tool_action(0, in, &out), 0);
        EXPECT_EQ(nm_measure_tool_action(2, in, &out), 0);
        CommandBlock* sequence = out.first;
        if (!sequence) return emitted;
        blist_remove(&out, sequence);
        for (int calls = 0; sequence->sequence.step != -1 && calls < 100; ++calls) {
            nm_measure_tool_sequence(engine, sequence);
            for (CommandBlock* b = engine->interpretList.first; b; b = b->next) {
                if (b->type == CMD_SPINDLE_HOME) emitted.homes = true;
                if (b->type != CMD_SPINDLE_ORIENT) continue;
                emitted.angles.push_back(b->orient.angle);
                emitted.speeds.push_back(b->orient.speed);
            }
            blist_free_all(&engine->interpretList);
        }
        block_free(sequence);
        return emitted;
    }
};

// Before it turns for the tool the spindle goes to angle 0: homed, it is
// turned there at the serial spindle's orientation speed, else homed. P99
// only readies it: an unhomed spindle is still homed, a homed one stays.
TEST_P(MeasuringSpindleAtZero, HomesOrOrientsAsTheSpindleStands) {
    const SpindleAtZeroCase& c = GetParam();
    Start("[Spindle]\nTechnology=1\nHomeOffsetFeed=250\n", "",
          "[Tools]\nToolCount=100\nHeightSensorPosition=4,-4,-3\n"
          "[Tool02]\nType=1\nDesc=end mill\nDiam=0.25\nHeight=-0.25\nHeightSensorInfo=2,0,0,0.25\n");
    ASSERT_NE(ctx_, nullptr);
    ASSERT_NE(ctx_->engine, nullptr);
    InterpreterContext* in = ctx_->engine->interp;
    in->flags |= INTERP_REFERENCE_SET;
    in->currentTool = 2;
    in->spindleDirection = 0;
    in->spindleHomed = c.homed;
    in->spindleAngle = 45.0;
    const Emitted emitted = Generate(in, c.orientOnly);
    EXPECT_EQ(emitted.homes, c.homes);
    EXPECT_EQ(emitted.angles, c.orientAngles);
    EXPECT_EQ(emitted.speeds, c.orientSpeeds);
    EXPECT_TRUE(in->spindleHomed);
    EXPECT_DOUBLE_EQ(in->spindleAngle, c.angleAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeasuringSpindleAtZero,
                         ::testing::Values(SpindleAtZeroCase{"Unhomed", false, false, true, {90.0}, {100.0}, 0.0},
                                           SpindleAtZeroCase{
                                               "Homed", false, true, false, {0.0, 90.0}, {250.0, 100.0}, 0.0},
                                           SpindleAtZeroCase{"OrientOnlyUnhomed", true, false, true, {}, {}, 0.0},
                                           SpindleAtZeroCase{"OrientOnlyHomed", true, true, false, {}, {}, 45.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NmRun, MeasuringWithoutSensorDataIsRefused) {
    Start();
    RunOutcome outcome = Run("G90 G20\nG28 X0 Y0 Z0\nT4 M6\nG131.2\nM2\n");  // tool 4 has no offsets
    EXPECT_EQ(outcome.stopCode, STOP_PARSE_ERROR);
    EXPECT_NE(outcome.text.find("Unable to measure tool - tool sensor offsets have not been defined"),
              std::string::npos)
        << outcome.text;
}

TEST_F(NmRun, MeasuringWithoutTheSensorPositionIsRefused) {
    Start("", "", "[Tools]\nToolCount=100\n[Tool02]\nType=1\nDesc=end mill\nDiam=0.25\nHeightSensorInfo=1,0,0,0\n");
    const RunOutcome outcome = Run("G90 G20\nG28 X0 Y0 Z0\nT2 M6\nG131.2\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_PARSE_ERROR);
    EXPECT_NE(outcome.text.find("Error - Tool Sensor Position has not been defined"), std::string::npos)
        << outcome.text;
}

}  // namespace
}  // namespace nextmove::testing
