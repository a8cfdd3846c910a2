// Whole runs on the simulated card: probe moves against a surface the card
// simulates, their capture and retry paths, and tool-height measuring on
// the sample mill's sensor.
#include <algorithm>

#include "control/backends/nextmove/tests/nm_run_fixture.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_library.h"

namespace nextmove::testing {
namespace {

constexpr int kProbeInput = 14;  // card bit of input 118 on the sample mill
constexpr int kMoveRelative = 276;

long relative_moves(nmcard::NextMoveCard& card) {
    const auto codes = card.command_codes();
    return std::count(codes.begin(), codes.end(), kMoveRelative);
}

double tool_height(int tool) { return app_tool_library()->GetTool(tool).Height; }

TEST_F(NmRun, ProbeMoveCapturesAtTheSurfaceAndReturnsUp) {
    Start();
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
    Start();
    Card("probe-surface 2 -0.25 " + std::to_string(kProbeInput));
    Card(GetParam().card);
    const RunOutcome outcome = Run("G90 G20\nG28 X0 Y0 Z0\nG37 Z-0.5 F20\nM2\n");
    EXPECT_EQ(outcome.stopCode, GetParam().stopCode) << outcome.text;
    EXPECT_EQ(relative_moves(card_.card()), GetParam().retries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeFailures,
    ::testing::Values(FailedProbe{"TouchingBeforeTheMove", "probe-surface 2 0.5 14", STOP_PROBE_EARLY, 0},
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
