// An M6 started with the spindle beside the four-station rack: the operator is
// warned before anything moves, and a run that counts warnings as errors ends
// there instead of driving into the rack.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "control/tooling/tests/atc_test_support.h"

namespace atc_near_changer_test {

using atc_test::ChangerFixture;

constexpr const char* kWarning = "Warning: The spindle is close to the tool changer";

struct NearCase {
    const char* name;
    bool warningsAsErrors;
    uint8_t stop;
    bool changed;  // the new tool reached the spindle
};

const NearCase kNearCases[] = {
    {"OperatorContinues", false, STOP_NORMAL, true},
    {"WarningsAsErrorsEndTheRun", true, STOP_WARNING_AS_ERROR, false},
};

class NearChanger : public ChangerFixture, public ::testing::WithParamInterface<NearCase> {
protected:
    void SetUp() override {
        ChangerFixture::SetUp();
        StartChanger();
    }
};

TEST_P(NearChanger, TheWarningWaitsAndCountsAsAWarning) {
    const NearCase& c = GetParam();
    Load(1);
    ctl_set_run_flags(ctx, RUN_WARNINGS_AS_ERRORS, c.warningsAsErrors ? 1 : 0);
    EXPECT_EQ(Change({"G0 X8 Y0", "M6T2"}), c.stop) << StopText();
    const bool warned =
        std::any_of(statuses.begin(), statuses.end(), [](const std::string& s) { return s.find(kWarning) == 0; });
    EXPECT_TRUE(warned);
    EXPECT_EQ(ctx->currentTool == 2, c.changed) << "tool " << ctx->currentTool;
    if (!c.warningsAsErrors) {
        EXPECT_FALSE(pauses.empty()) << "the operator confirms before the change goes on";
    }
}

INSTANTIATE_TEST_SUITE_P(M6, NearChanger, ::testing::ValuesIn(kNearCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace atc_near_changer_test
