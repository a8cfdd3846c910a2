// The power drawbar without a magazine: on the NextMove back-end it switches
// the drawbar and the air blast through the card and reads the card's air and
// rotation sensors; elsewhere it leaves the machine alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "control/kernel/core/control_context.h"
#include "control/tooling/atc_drawbar.h"
#include "control/tooling/nextmove_changer_link.h"
#include "control/tooling/tests/atc_kind_fixture.h"

namespace atc_drawbar_test {

using atc_test::KindFixture;
using atc_test::Steps;

// The card's outputs as the changer switches them, each with the ms since the start.
class TimedLink : public NextMoveChangerLink {
public:
    explicit TimedLink(platform::ManualClock& c) : clock(c) {}
    void SetOutput(int output, bool on) override {
        switched.push_back(std::to_string(output) + (on ? " on @" : " off @") + std::to_string(clock.now_ms() - start));
    }
    bool IsStatusBitSet(int) const override { return false; }
    platform::ManualClock& clock;
    uint64_t start = 0;
    Steps switched;
};

class Drawbar : public KindFixture {
protected:
    void SetUp() override {
        KindFixture::SetUp();
        StartKind("ManualDrawbar", "[Settings]\nAir Blast Delay=450\n");
        ASSERT_NE(dynamic_cast<CAtcDrawbar*>(changer), nullptr);
        link.start = manualClock.now_ms();
        set_nextmove_changer_link(&link);
    }
    void TearDown() override {
        set_nextmove_changer_link(nullptr);
        KindFixture::TearDown();
    }
    TimedLink link{manualClock};
};

TEST_F(Drawbar, OnTheNextMoveCardTheAirBlastFollowsTheDrawbarAfterTheDelay) {
    ctx->kind = KIND_NEXTMOVE;
    EXPECT_EQ(changer->SetDrawbar(1), 1);
    EXPECT_EQ(changer->SetDrawbar(0), 1);
    EXPECT_EQ(link.switched, (Steps{"100 on @0", "111 on @450", "111 off @450", "100 off @900"}));
}

TEST_F(Drawbar, ElsewhereSwitchingTheDrawbarChangesNothing) {
    ASSERT_EQ(ctx->kind, KIND_SIMULATION);
    EXPECT_EQ(changer->SetDrawbar(1), 1);
    EXPECT_TRUE(link.switched.empty());
    EXPECT_EQ(changer->IsDrawbarOpen(), 0) << "the drawbar state follows output 100 only";
    EXPECT_EQ(manualClock.now_ms(), link.start) << "no air blast wait";
}

// Which sensor answers depends on the back-end: a coasting spindle (output 0
// off, rotation input on) counts as turning only where the card reports it.
struct SensorCase {
    const char* name;
    ControllerKind kind;
    bool spindleOutput, airInput4, rotationInput;
    int airOk, turning;
};

const SensorCase kSensorCases[] = {
    {"NextMoveCoasting", KIND_NEXTMOVE, false, true, true, 1, 1},
    {"NextMoveAirLowSpindleCommandedOn", KIND_NEXTMOVE, true, false, false, 0, 0},
    {"SimulationCoasting", KIND_SIMULATION, false, false, true, 1, 0},
    {"SimulationSpindleOn", KIND_SIMULATION, true, false, false, 1, 1},
};

class DrawbarSensors : public Drawbar, public ::testing::WithParamInterface<SensorCase> {};

TEST_P(DrawbarSensors, AirAndRotationComeFromTheBackEndsOwnSignals) {
    const SensorCase& c = GetParam();
    ctx->kind = c.kind;
    ctx->outputs.Set(0, c.spindleOutput);
    ctx->inputs.Set(4, c.airInput4);
    ctx->inputs.Set(222, c.rotationInput);
    EXPECT_EQ(changer->IsAirPressureOk(), c.airOk);
    EXPECT_EQ(changer->IsSpindleTurning(), c.turning);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, DrawbarSensors, ::testing::ValuesIn(kSensorCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace atc_drawbar_test
