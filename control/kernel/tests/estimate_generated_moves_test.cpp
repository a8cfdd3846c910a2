// An estimate takes the moves of canned cycles without their blocks. The
// totals must be those of the same estimate with every move queued, to the
// last bit: the same numbers added in the same order.
#include <gtest/gtest.h>

#include <string>

#include "control/kernel/core/kernel_services.h"
#include "control/kernel/run/estimate_chords.h"
#include "control/kernel/tests/run_test_support.h"

namespace run_test {
namespace {

struct CycleProgram {
    const char* name;
    const char* text;
};

// Drilling and pecking with both returns; cycles that make a dwell, a pause
// or a spindle change in the same call as a move (which then runs after
// them); incremental repeats that move on between holes; a rapid to an R
// level already reached, which moves nothing; metric pecks.
const CycleProgram kPrograms[] = {
    {"drill and peck",
     "G0 X0 Y0 Z1\r\nG81 G99 R0.1 Z-0.5 F10 X1\r\nX2 Y1\r\nG98 G83 R0.1 Z-1 Q0.3 F8 X3\r\nG80\r\nM2\r\n"},
    {"dwell, bore and feed out",
     "G0 X0 Y0 Z1\r\nM3 S1000\r\nG82 G99 R0.1 Z-0.5 P0.5 F10 X1\r\nG85 R0.1 Z-0.4 F6 X2\r\nG86 R0.1 Z-0.4 F6 X3\r\n"
     "G89 R0.1 Z-0.4 P0.2 F6 X4\r\nG80\r\nM2\r\n"},
    {"incremental repeats", "G0 X0 Y0 Z1\r\nG91 G81 G99 X1 R-0.9 Z-0.6 L3 F10\r\nG98 Y0.5 L4\r\nG90 G80\r\nM2\r\n"},
    {"R level already reached", "G0 X0 Y0 Z0.1\r\nG81 G99 R0.1 Z-0.5 F10 X1\r\nX1\r\nG80\r\nG1 X2 F20\r\nM2\r\n"},
    {"metric pecks", "G21 G0 X0 Y0 Z25\r\nG83 G98 R2.5 Z-20.1 Q1.7 F150 X10\r\nX20 Y5\r\nG80\r\nM2\r\n"},
};

class EstimateGeneratedMovesTest : public RunFixture, public ::testing::WithParamInterface<CycleProgram> {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        StartMill();
    }
    void TearDown() override {
        run_estimate_take_generated_moves(true);
        RunFixture::TearDown();
    }

    struct Outcome {
        std::string text;
        EstimateTotals totals;
        AxisValues lastTarget{};
    };
    Outcome EstimateTaking(bool taking) {
        run_estimate_take_generated_moves(taking);
        Outcome outcome;
        document.line = -1;
        outcome.text = Estimate(GetParam().text);
        EXPECT_EQ(document.line, -1) << "the estimate stopped at a line";
        outcome.totals = run_last_estimate_totals();
        outcome.lastTarget = ctx->lastTarget;
        return outcome;
    }
};

TEST_P(EstimateGeneratedMovesTest, TakenMovesSumAsQueuedMovesDo) {
    const Outcome queued = EstimateTaking(false);
    const Outcome taken = EstimateTaking(true);
    EXPECT_EQ(queued.totals.movesTaken, 0);
    EXPECT_GT(taken.totals.movesTaken, 0) << "no move of the cycles was taken";
    EXPECT_EQ(taken.text, queued.text);
    EXPECT_EQ(taken.totals.minutes, queued.totals.minutes);
    EXPECT_EQ(taken.totals.distance, queued.totals.distance);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(taken.lastTarget[k], queued.lastTarget[k]) << "axis " << k;
}

INSTANTIATE_TEST_SUITE_P(Cycles, EstimateGeneratedMovesTest, ::testing::ValuesIn(kPrograms), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// The time per move: a path cut in many short moves takes as long as the
// same path in one on the lathe; the mill adds its fixed time to each.
constexpr int kPieces = 200;
constexpr double kFeed = 10.0;

// Six inches along X, there and back, as one move each way or in pieces.
std::string back_and_forth(int pieces) {
    std::string program = "G20 G91 F10\r\n";
    const std::string step = std::to_string(6.0 / pieces);
    for (const char* sign : {"", "-"})
        for (int i = 0; i < pieces; ++i) program += "G1 X" + std::string(sign) + step + "\r\n";
    return program + "G90\r\nM2\r\n";
}

class EstimateMoveTimeTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        StartMill();
    }
    void TearDown() override {
        kernel_services().latheDialect = false;
        RunFixture::TearDown();
    }
    EstimateTotals EstimateOf(int pieces) {
        document.line = -1;
        EXPECT_FALSE(Estimate(back_and_forth(pieces)).empty());
        EXPECT_EQ(document.line, -1) << "the estimate stopped at a line";
        return run_last_estimate_totals();
    }
};

TEST_F(EstimateMoveTimeTest, OnlyTheMillAddsTimePerMove) {
    struct Dialect {
        bool lathe;
        double perMove;
    };
    for (const Dialect d : {Dialect{false, kMinutesPerMove}, Dialect{true, 0.0}}) {
        SCOPED_TRACE(d.lathe ? "lathe" : "mill");
        kernel_services().latheDialect = d.lathe;
        const EstimateTotals whole = EstimateOf(1), pieces = EstimateOf(kPieces);
        EXPECT_NEAR(whole.distance, 12.0, 1e-9);
        EXPECT_NEAR(pieces.distance, 12.0, 1e-9);
        EXPECT_NEAR(whole.minutes, 12.0 / kFeed + 2 * d.perMove, 1e-9);
        EXPECT_NEAR(pieces.minutes, 12.0 / kFeed + 2 * kPieces * d.perMove, 1e-9);
    }
}

}  // namespace
}  // namespace run_test
