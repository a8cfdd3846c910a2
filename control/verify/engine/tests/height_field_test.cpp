// Material removal on small hand-worked cases: a 10 x 10 x 1 stock (top at
// Z 0) with 0.1 cells, so cell (i, j) has its centre at (0.05 + 0.1 i, ...).

#include <gtest/gtest.h>

#include <cmath>

#include "control/verify/engine/height_field.h"

namespace preview {
namespace {

constexpr double kCell = 0.1;

HeightField stock() {
    HeightField f;
    f.Reset({0, 0, -1}, {10, 10, 1}, kCell, 1'000'000);
    return f;
}

// Height of the cell whose centre is nearest (x, y).
double at(const HeightField& f, double x, double y) {
    return f.HeightAt(static_cast<int>(x / kCell), static_cast<int>(y / kCell));
}

struct PlungeCase {
    const char* name;
    ToolProfile tool;
    double x, y;      // a cell centre
    double expected;  // its height after plunging at (5, 5) to Z -0.5
};

TEST(HeightField, PlungesLeaveTheToolsShape) {
    const double d1 = std::hypot(0.35, 0.05);  // cell (5.35, 5.05)
    const double d2 = std::hypot(0.45, 0.05);
    const PlungeCase cases[] = {
        {"flat centre", ToolProfile(ToolShape::Flat, 1, 0, 90), 5.05, 5.05, -0.5},
        {"flat edge", ToolProfile(ToolShape::Flat, 1, 0, 90), 5.45, 5.05, -0.5},
        {"flat outside", ToolProfile(ToolShape::Flat, 1, 0, 90), 5.55, 5.05, 0},
        {"ball", ToolProfile(ToolShape::Ball, 1, 0, 90), 5.35, 5.05, -0.5 + 0.5 - std::sqrt(0.25 - d1 * d1)},
        {"bull nose flat part", ToolProfile(ToolShape::BullNose, 1, 0.2, 90), 5.25, 5.05, -0.5},
        {"bull nose corner", ToolProfile(ToolShape::BullNose, 1, 0.2, 90), 5.45, 5.05,
         -0.5 + 0.2 - std::sqrt(0.04 - (d2 - 0.3) * (d2 - 0.3))},
        {"drill point", ToolProfile(ToolShape::Drill, 1, 0, 30), 5.05, 5.05,
         -0.5 + std::hypot(0.05, 0.05) / std::tan(M_PI / 6)},
        {"drill flank above the top", ToolProfile(ToolShape::Drill, 1, 0, 30), 5.35, 5.05, 0},
    };
    for (const PlungeCase& c : cases) {
        HeightField f = stock();
        f.Cut({5, 5, 1}, {5, 5, -0.5}, c.tool, 1);
        EXPECT_NEAR(at(f, c.x, c.y), c.expected, 1e-5) << c.name;
    }
}

TEST(HeightField, SlotHasRoundEndsAndStraightSides) {
    HeightField f = stock();
    f.Cut({2, 5, -0.25}, {8, 5, -0.25}, ToolProfile(ToolShape::Flat, 1, 0, 90), 7);
    EXPECT_FLOAT_EQ(at(f, 5.05, 5.45), -0.25f);
    EXPECT_FLOAT_EQ(at(f, 5.05, 5.55), 0.0f);
    EXPECT_FLOAT_EQ(at(f, 1.55, 5.05), -0.25f);  // 0.45 behind the start
    EXPECT_FLOAT_EQ(at(f, 1.55, 5.35), 0.0f);    // outside the round end
    EXPECT_EQ(f.Colours()[static_cast<int>(5.05 / kCell) * f.Columns() + 50], 7u);
}

TEST(HeightField, RampKeepsTheLowestPointUnderTheTool) {
    // Flat tool ramping from Z 0 at X 2 to Z -0.6 at X 8: the cell at
    // (5.05, 5.05) is last under the tool when the axis is at
    // X = 5.05 + sqrt(0.25 - 0.05^2).
    HeightField f = stock();
    f.Cut({2, 5, 0}, {8, 5, -0.6}, ToolProfile(ToolShape::Flat, 1, 0, 90), 1);
    const double x = 5.05 + std::sqrt(0.25 - 0.0025);
    EXPECT_NEAR(at(f, 5.05, 5.05), -0.6 * (x - 2) / 6, 1e-6);
}

TEST(HeightField, DiagonalMoveTouchesOnlyTheSweptBand) {
    HeightField f = stock();
    f.Cut({1, 1, -0.1}, {9, 9, -0.1}, ToolProfile(ToolShape::Ball, 0.4, 0, 90), 1);
    EXPECT_LT(at(f, 5.05, 5.05), 0);
    EXPECT_FLOAT_EQ(at(f, 8.05, 2.05), 0.0f);
    int cut = 0;
    for (float h : f.Heights()) cut += h < 0;
    EXPECT_LT(cut, 8 * 1.42 * 0.4 / (kCell * kCell) + 200);
}

TEST(HeightField, CutsStopAtTheBottomAndAboveTheTopCutNothing) {
    HeightField f = stock();
    f.Cut({5, 5, 0.5}, {6, 5, 0.5}, ToolProfile(ToolShape::Flat, 1, 0, 90), 1);
    for (float h : f.Heights()) ASSERT_EQ(h, 0.0f);
    f.Cut({5, 5, 0}, {5, 5, -3}, ToolProfile(ToolShape::Flat, 1, 0, 90), 1);
    EXPECT_FLOAT_EQ(at(f, 5.05, 5.05), -1.0f);
}

TEST(HeightField, CellGrowsToKeepTheGridUnderItsCap) {
    HeightField f;
    f.Reset({0, 0, -1}, {100, 50, 1}, 0.01, 10'000);
    EXPECT_LE(static_cast<std::size_t>(f.Columns()) * f.Rows(), 10'000u);
    EXPECT_GT(f.Cell(), 0.01);
    EXPECT_GE(f.Columns() * f.Cell(), 100 - 1e-9);
}

}  // namespace
}  // namespace preview
