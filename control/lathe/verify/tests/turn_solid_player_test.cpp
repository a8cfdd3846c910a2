#include <gtest/gtest.h>

#include <cmath>

#include "control/lathe/verify/turn_solid_player.h"

namespace lathe_verify {
namespace {

struct FakeWindow : verify::PlayerWindow {
    int width = 400, height = 200;
    int invalidations = 0;
    int ClientWidth() const override { return width; }
    int ClientHeight() const override { return height; }
    void Invalidate(int, int, int, int) override { ++invalidations; }
};

// A 0.2 x 0.2 square tool with its tip at the point.
const double kSquare[8] = {0, 0, 0.2, 0, 0.2, 0.2, 0, 0.2};

// How many pixels two pictures of one size differ in: a readable failure.
int DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

class TurnPlayerTest : public ::testing::Test {
protected:
    FakeWindow window;
    CTurnSolidPlayer player;
    int pauses = 0;

    void SetUp() override {
        turn_colours() = TurnColours{};
        player.pause = [this](int) { ++pauses; };
        // World window 4 x 2 about (1, 0): 100 pixels an inch (less the margins).
        TurnVerifySetupSolid& s = player.Setup();
        s.viewMin[0] = -1;
        s.viewMin[1] = -1;
        s.viewMax[0] = 3;
        s.viewMax[1] = 1;
        s.initToolPos[0] = 2.5;
        s.initToolPos[1] = 0.9;
        ASSERT_EQ(player.Open(&window), 1);
    }
    QRgb At(double z, double x) const {
        const QPoint p = const_cast<CTurnSolidPlayer&>(player).Viewport().WorldToPixel(z, x);
        return player.Picture().pixel(p) & 0xFFFFFF;
    }
    static QRgb Rgb(ColourRef c) { return colour_of(c).rgb() & 0xFFFFFF; }
    // Red pixels on the row of world X `x`.
    int RedOnRow(double x) {
        const int row = player.Viewport().WorldToPixel(0, x).y();
        int red = 0;
        for (int column = 0; column < player.Picture().width(); ++column)
            red += (player.Picture().pixel(column, row) & 0xFFFFFF) == 0xFF0000u;
        return red;
    }
    void Feed(double z, double x) {
        const double p[4] = {z, x, 0, 0};
        player.Feed(p, 3);
    }
};

TEST_F(TurnPlayerTest, StockChuckAndMarker) {
    EXPECT_EQ(At(1.0, 0.25), Rgb(turn_colours().stock));
    EXPECT_EQ(At(2.5, 0.25), Rgb(turn_colours().background));
    EXPECT_EQ(At(-0.8, 0.9), 0x808080u);   // the chuck body beside the stock
    EXPECT_EQ(At(-0.5, 0.25), 0x800000u);  // the gripped stock, palette colour 4
    EXPECT_GT(RedOnRow(0.0), 20) << "dotted red centre line";

    player.Setup().showChuck = false;
    ASSERT_EQ(player.Open(&window), 1);
    EXPECT_EQ(At(-0.8, 0.9), Rgb(turn_colours().background));
    EXPECT_EQ(At(-0.5, 0.25), Rgb(turn_colours().background));
    EXPECT_EQ(RedOnRow(0.0), 0);
}

TEST_F(TurnPlayerTest, FeedCutsTheOutlineAndItsMirror) {
    player.Tool(1, 4, kSquare, 0);
    const double start[4] = {2.2, -0.3, 0, 0};
    player.MoveTo(start, 3);
    Feed(0.5, -0.3);
    // Cut along the path (tool square from X -0.3 to -0.1) and mirrored
    // about the centre line.
    EXPECT_EQ(At(1.0, -0.2), Rgb(turn_colours().background));
    EXPECT_EQ(At(1.0, 0.2), Rgb(turn_colours().background));
    // Left of the end and nearer the centre: uncut.
    EXPECT_EQ(At(0.3, -0.2), Rgb(turn_colours().stock));
    EXPECT_EQ(At(1.0, -0.05), Rgb(turn_colours().stock));
    EXPECT_EQ(At(1.0, 0.05), Rgb(turn_colours().stock));
    // The tool shows where it stopped.
    EXPECT_TRUE(player.ToolShown());
    EXPECT_EQ(At(0.6, -0.2), Rgb(turn_colours().tool));
}

// Cutting only the leading edge of each step gives the picture that whole
// outlines give, in every direction, along arcs and with the tool shown,
// wherever the outline lies about the tool point.
TEST_F(TurnPlayerTest, IncrementalCutsEqualWholeOutlines) {
    struct Outline {
        const char* name;
        double points[6];  // no symmetry to hide a wrong edge
    };
    const Outline outlines[] = {
        {"right of the point", {0, 0, 0.3, 0.05, 0.1, 0.25}},
        {"left of the point", {0, 0, -0.3, 0.05, -0.1, 0.25}},
        {"both sides of the point", {-0.15, 0.02, 0.2, 0.06, 0.05, 0.28}},
        {"left of and below the point", {0, 0, -0.1, 0, 0, -0.1}},
    };
    const TurnVerifySetupSolid setup = player.Setup();
    for (const Outline& outline : outlines) {
        for (const int speed : {100, 50}) {
            SCOPED_TRACE(testing::Message() << outline.name << ", speed " << speed);
            CTurnSolidPlayer incremental, reference;
            reference.SetIncrementalCuts(false);
            for (CTurnSolidPlayer* p : {&incremental, &reference}) {
                p->pause = [](int) {};
                p->Setup() = setup;
                p->Setup().updateSpeed = static_cast<uint16_t>(speed);
                ASSERT_EQ(p->Open(&window), 1);
                p->Tool(2, 3, outline.points, 0);
                const double start[4] = {1.0, -0.3, 0, 0};
                p->MoveTo(start, 3);
                for (int i = 0; i < 16; ++i) {
                    const double angle = i * 3.14159265358979 / 8;
                    const double out[4] = {1.0 + 0.6 * std::cos(angle), -0.3 + 0.37 * std::sin(angle), 0, 0};
                    p->Feed(out, 3);
                    p->Rapid(start, 3);
                }
                const double centre[4] = {0.4, 0.2, 0, 0};
                const double end[4] = {1.8, 0.1, 0, 0};
                p->Arc(end, centre, 3, 1, true);
                const double back[4] = {1.0, -0.3, 0, 0};
                const double toCentre[4] = {-0.4, -0.2, 0, 0};
                p->Arc(back, toCentre, 3, 1, false);
            }
            EXPECT_EQ(DifferingPixels(incremental.Picture(), reference.Picture()), 0);
        }
    }
}

// A move too short to reach the next pixel still moves the world point that
// the next arc's centre is relative to: the arc is the one it would be
// without the short move.
TEST_F(TurnPlayerTest, ArcAfterMoveUnderOnePixelStartsWhereTheMoveEnded) {
    const double offsets[][2] = {{0.004, 0}, {-0.004, 0}, {0, 0.004}, {0, -0.004}};
    for (const auto& offset : offsets) {
        SCOPED_TRACE(testing::Message() << "short move by " << offset[0] << ", " << offset[1]);
        CTurnSolidPlayer direct;
        direct.pause = [](int) {};
        direct.Setup() = player.Setup();
        ASSERT_EQ(player.Open(&window), 1);
        ASSERT_EQ(direct.Open(&window), 1);
        const double start[4] = {1.0, -0.5, 0, 0};
        const double moved[4] = {1.0 + offset[0], -0.5 + offset[1], 0, 0};
        player.Tool(1, 4, kSquare, 0);
        player.MoveTo(start, 3);
        player.Feed(moved, 3);
        direct.Tool(1, 4, kSquare, 0);
        direct.MoveTo(moved, 3);
        ASSERT_EQ(player.CurrentPixel(), direct.CurrentPixel()) << "the move must stay under one pixel";

        const double centre[4] = {0, 0.5, 0, 0};  // a full circle about (1, 0) and the offset
        for (CTurnSolidPlayer* p : {&player, &direct}) p->Arc(moved, centre, 3, 1, true);
        EXPECT_EQ(player.LastArcSegments(), 360);
        EXPECT_EQ(At(0.55, 0.05), Rgb(turn_colours().background)) << "the far side of the circle is cut";
        EXPECT_EQ(DifferingPixels(player.Picture(), direct.Picture()), 0);
    }
}

TEST_F(TurnPlayerTest, MoveUnderOnePixelDrawsNothing) {
    player.Tool(1, 4, kSquare, 0);
    const QImage before = player.Picture().copy();
    const int steps = player.MovesDrawn();
    Feed(2.5 + 0.001, -0.9);
    EXPECT_EQ(player.MovesDrawn(), steps);
    EXPECT_EQ(player.Picture(), before);
}

TEST_F(TurnPlayerTest, ArcsWalkOneDegreeSteps) {
    player.Tool(1, 4, kSquare, 0);
    const double start[4] = {1.0, -0.5, 0, 0};
    player.MoveTo(start, 3);
    const double centre[4] = {0, 0.5, 0, 0};  // centre at (1, 0)
    player.Arc(start, centre, 3, 1, true);
    EXPECT_EQ(player.LastArcSegments(), 360);
    const double quarter[4] = {1.5, 0, 0, 0};
    player.Arc(quarter, centre, 3, 1, true);  // from (1, -0.5), +90 degrees
    EXPECT_EQ(player.LastArcSegments(), 90);
    const double back[4] = {1.0, -0.5, 0, 0};
    const double toCentre[4] = {-0.5, 0, 0, 0};
    player.Arc(back, toCentre, 3, 1, false);  // the same quarter back, clockwise on screen
    EXPECT_EQ(player.LastArcSegments(), 90);
    // The full circle cut the stock round its centre at radius 0.5.
    EXPECT_EQ(At(0.5, 0.0), Rgb(turn_colours().background));
}

TEST_F(TurnPlayerTest, SpeedPausesAndDisplayOff) {
    player.Setup().updateSpeed = 0;
    ASSERT_EQ(player.Open(&window), 1);
    player.Tool(1, 4, kSquare, 0);
    pauses = 0;
    Feed(2.0, -0.9);  // 50 pixel steps, each shown
    EXPECT_GE(pauses, 45);
    pauses = 0;
    player.SetDisplayOff(true);
    Feed(1.0, -0.9);
    EXPECT_EQ(pauses, 0);
    EXPECT_FALSE(player.ToolShown());

    player.Setup().updateSpeed = 95;
    EXPECT_EQ(player.Faster(1), 1);
    EXPECT_EQ(player.Setup().updateSpeed, 100);
    EXPECT_EQ(player.Setup().stepsPerShow, 1000);
    EXPECT_EQ(player.Faster(1), 0);
    EXPECT_EQ(player.Slower(1), 1);
    EXPECT_EQ(player.Setup().updateSpeed, 91);
}

TEST_F(TurnPlayerTest, ToolWithoutPointsShowsNothing) {
    const QImage before = player.Picture().copy();
    player.Tool(9, 0, nullptr, 0);
    Feed(1.0, -0.9);
    EXPECT_EQ(player.Picture(), before);
}

}  // namespace
}  // namespace lathe_verify
