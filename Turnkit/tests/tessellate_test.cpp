// Tessellation: point counts, batch joins, window mode gaps, ranges.

#include "Turnkit/curves/tessellate.h"

#include <cmath>
#include <vector>

#include "Turnkit/tests/tolerance_fixture.h"

namespace turnkit {
namespace {

using Tessellation = testing::ServerTolerance;
using Batches = std::vector<std::vector<Vec2>>;

// Called once for each batch; copies the points, so they remain available after tessellate has
// returned.
void record(const Vec2* points, int count, void* user) {
    static_cast<Batches*>(user)->emplace_back(points, points + count);
}

// Leaving out from and to draws the whole curve. Each batch becomes one inner vector, so a gap in
// the drawing shows as a new vector that does not start where the last one ended.
Batches run(const Curve* curve, double h, TessellationWindow window, std::optional<double> from = {},
            std::optional<double> to = {}) {
    Batches batches;
    tessellate(curve, from, to, h, window, &record, &batches);
    return batches;
}

// Large enough to hold the small test curves completely, so no segment is skipped.
const TessellationWindow kLargeWindow{{0, 0}, 100.0};

bool same_point(Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < 1e-12 && std::fabs(a.y - b.y) < 1e-12; }

// Four sides give five points, because the start is delivered again to close the square.
TEST_F(Tessellation, ClosedSquareGivesFivePoints) {
    Curve* square =
        curve_close(curve_line_to(curve_line_to(curve_line_to(curve_start({0, 0}), {1, 0}), {1, 1}), {0, 1}));
    const Batches batches = run(square, 0.001, kLargeWindow);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].size(), 5u);
    EXPECT_TRUE(same_point(batches[0].front(), batches[0].back()));
    EXPECT_TRUE(same_point(batches[0][2], {1, 1}));
    curve_free(square);
}

TEST_F(Tessellation, FullCircleRunsOverThreeJoinedBatches) {
    // A semicircle of radius 1 takes 71 steps at 0.001; a straight piece or a very short one takes
    // a single step.
    EXPECT_EQ(arc_step_count(2.0, 1.0, 0.001), 71);
    EXPECT_EQ(arc_step_count(2.0, 0.0, 0.001), 1);
    EXPECT_EQ(arc_step_count(1e-7, 1.0, 0.001), 1);
    Curve* circle = curve_start({1, 0});
    curve_arc_through(circle, {0, 1}, {-1, 0});
    curve_arc_through(circle, {0, -1}, {1, 0});
    const Batches batches = run(circle, 0.001, kLargeWindow);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].size(), 50u);
    EXPECT_EQ(batches[1].size(), 50u);
    // A batch holds at most 50 points, and each later one begins with the last point of the one
    // before, so that the drawn line has no gap: 50 + 49 + 44 new points make 143.
    EXPECT_EQ(batches[2].size(), 45u);  // 1 + 71 + 71 points in all, two carried over
    EXPECT_TRUE(same_point(batches[1].front(), batches[0].back()));
    EXPECT_TRUE(same_point(batches[2].front(), batches[1].back()));
    EXPECT_TRUE(same_point(batches[0].front(), {1, 0}));
    EXPECT_TRUE(same_point(batches[2].back(), {1, 0}));
    for (const auto& batch : batches)
        for (Vec2 p : batch) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);
    // The 72nd point is the joint of the two semicircles, delivered once.
    EXPECT_NEAR(batches[1][71 - 49].x, -1.0, 1e-12);
    // Point n of the whole run, counted from 0, is at n - 49 in the second batch, since that batch
    // starts with point 49. Point 70 is one step before the joint, at 70/71 of the half turn.
    EXPECT_NEAR(batches[1][70 - 49].y, std::sin(std::numbers::pi * 70 / 71), 1e-12);
    curve_free(circle);
}

TEST_F(Tessellation, WindowModeEndsTheBatchAtASegmentOutsideTheWindow) {
    Curve* c = curve_start({0, 0});
    curve_line_to(c, {0.5, 0});
    curve_line_to(c, {-8, 0});
    curve_line_to(c, {-8, 1});  // wholly left of the window
    curve_line_to(c, {0, 0.5});
    // The window reaches 1 from the origin. The second line is 8.5 long, under the limit of ten
    // window measures, so it is not halved and its end at -8 is delivered although it lies
    // outside.
    const Batches batches = run(c, 0.001, {{0, 0}, 1.0});
    ASSERT_EQ(batches.size(), 2u);
    ASSERT_EQ(batches[0].size(), 3u);
    EXPECT_TRUE(same_point(batches[0].front(), {0, 0}));
    EXPECT_TRUE(same_point(batches[0].back(), {-8, 0}));
    // Drawing resumes with the start of the next visible segment, so the skipped line from (-8, 0)
    // to (-8, 1) becomes a gap between the batches.
    ASSERT_EQ(batches[1].size(), 2u);
    EXPECT_TRUE(same_point(batches[1].front(), {-8, 1}));
    EXPECT_TRUE(same_point(batches[1].back(), {0, 0.5}));
    // A piece longer than ten window measures is halved until it is not.
    Curve* long_line = curve_line_to(curve_start({0, 0}), {-15, 0});
    // 15 is more than ten window measures, so the line is split at -7.5.
    const Batches halved = run(long_line, 0.001, {{0, 0}, 1.0});
    ASSERT_EQ(halved.size(), 1u);
    EXPECT_EQ(halved[0].size(), 2u);  // the far half lies wholly outside and is skipped
    EXPECT_TRUE(same_point(halved[0].back(), {-7.5, 0}));
    curve_free(long_line);
    // The same curve in a window that holds it is drawn plainly in one piece.
    const Batches plain = run(c, 0.001, {{-4, 0.5}, 100.0});
    ASSERT_EQ(plain.size(), 1u);
    // All five points come in one batch, including the line that was skipped before.
    EXPECT_EQ(plain[0].size(), 5u);
    curve_free(c);
}

TEST_F(Tessellation, RangesStartInsideSegmentsAndRunBackwards) {
    Curve* c = curve_line_to(curve_line_to(curve_start({0, 0}), {2, 0}), {2, 2});
    // The whole part of a parameter picks the segment and the fraction the place on it: 0.5 is the
    // middle of the first line, (1, 0), and 1.5 the middle of the second, (2, 1). The corner
    // between them is delivered once.
    Batches part = run(c, 0.001, kLargeWindow, 0.5, 1.5);
    ASSERT_EQ(part.size(), 1u);
    ASSERT_EQ(part[0].size(), 3u);
    EXPECT_TRUE(same_point(part[0][0], {1, 0}));
    EXPECT_TRUE(same_point(part[0][1], {2, 0}));
    EXPECT_TRUE(same_point(part[0][2], {2, 1}));
    // A start above the end runs the curve backwards, with the points in reverse order.
    Batches back = run(c, 0.001, kLargeWindow, 2.0, 0.0);
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].size(), 3u);
    EXPECT_TRUE(same_point(back[0][0], {2, 2}));
    EXPECT_TRUE(same_point(back[0][2], {0, 0}));
    curve_free(c);
    // An arc curve runs on into its complementary arc past parameter 1.
    Curve* arc = curve_make_arc({{1, 0}, 1.0, {-1, 0}});
    // The arc itself goes from (1, 0) to (-1, 0). Without a range the complementary arc is drawn
    // as well, so the run ends where it began.
    const Batches whole = run(arc, 0.01, kLargeWindow);
    ASSERT_FALSE(whole.empty());
    EXPECT_TRUE(same_point(whole.back().back(), {1, 0}));
    curve_free(arc);
}

}  // namespace
}  // namespace turnkit
