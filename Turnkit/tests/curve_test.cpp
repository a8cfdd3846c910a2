// The curve library on hand-worked cases: bulges, building, evaluation with
// derivatives, boxes and matrices.

#include "Turnkit/curves/curve.h"

#include <cmath>
#include <numbers>

#include "Turnkit/curves/arc_math.h"
#include "Turnkit/curves/matrix2.h"
#include "Turnkit/tests/tolerance_fixture.h"

namespace turnkit {
namespace {

using Curves = testing::ServerTolerance;

// Compares each coordinate by itself, so a failure shows which one is off.
void expect_near(Vec2 actual, Vec2 expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The bulge is the tangent of a quarter of the swept angle, positive when counter-clockwise: 180
// degrees give tan 45 = 1.
TEST_F(Curves, BulgeOfThreePointArcs) {
    // A semicircle has bulge 1 (counter-clockwise) or -1, its centre the chord midpoint.
    EXPECT_DOUBLE_EQ(bulge_through({1, 0}, {0, 1}, {-1, 0}), 1.0);
    EXPECT_DOUBLE_EQ(bulge_through({1, 0}, {0, -1}, {-1, 0}), -1.0);
    EXPECT_EQ(bulge_through({0, 0}, {1, 1}, {3, 3}), 0.0);  // a point on the chord: straight
    const ArcSegment semicircle{{1, 0}, 1.0, {-1, 0}};
    Vec2 centre;
    ASSERT_TRUE(arc_centre(semicircle, &centre));
    expect_near(centre, {0, 0});
    // With chord c = 2 and bulge k = 1 the radius is c(1 + k²) / 4k = 1, and the sagitta is k·c /
    // 2 = 1.
    EXPECT_DOUBLE_EQ(arc_radius(semicircle), 1.0);
    EXPECT_DOUBLE_EQ(arc_sagitta(semicircle), 1.0);
    // A straight segment has no circle; -1 marks that, as no real radius is negative.
    EXPECT_DOUBLE_EQ(arc_radius({{0, 0}, 0.0, {1, 0}}), -1.0);
    // A quarter circle about the origin.
    const double quarter = bulge_through({1, 0}, {std::sqrt(0.5), std::sqrt(0.5)}, {0, 1});
    // A sweep of 90 degrees gives tan 22.5, about 0.4142. Half of a semicircle is the same
    // quarter, so the next check expects the same number.
    EXPECT_NEAR(quarter, std::tan(std::numbers::pi / 8), 1e-12);
    EXPECT_NEAR(arc_half_bulge(1.0), std::tan(std::numbers::pi / 8), 1e-12);
}

TEST_F(Curves, ArcEvaluationAndItsDerivativesAgreeWithDifferences) {
    const ArcSegment arc{{2, 1}, 0.7, {-1, 3}};
    Vec2 centre;
    ASSERT_TRUE(arc_centre(arc, &centre));
    const double radius = arc_radius(arc);
    for (double u : {0.0, 0.3, 0.5, 0.9, 1.0}) {
        Vec2 d[3];
        arc_eval(arc, u, 2, d);
        EXPECT_NEAR(vec2_distance(d[0], centre), radius, 1e-12) << u;
        // At u = 0 and u = 1 one of the two neighbours lies outside 0..1, so arc_eval must carry
        // on along the circle there.
        const double e = 1e-5;
        Vec2 before[1], after[1];
        arc_eval(arc, u - e, 0, before);
        arc_eval(arc, u + e, 0, after);
        expect_near(d[1], vec2_scale(vec2_sub(after[0], before[0]), 1 / (2 * e)), 1e-6);
        // Dividing by e² = 1e-10 blows up rounding errors of about 1e-16 to about 1e-6 or more,
        // hence the wider tolerance of 1e-3 for the second derivative.
        const Vec2 second = vec2_scale(vec2_add(vec2_sub(after[0], vec2_scale(d[0], 2)), before[0]), 1 / (e * e));
        expect_near(d[2], second, 1e-3);
    }
    Vec2 end[1];
    arc_eval(arc, 1.0, 0, end);
    expect_near(end[0], arc.p2);
}

// Line, arc, line: the arc from (2, 0) through (3, 1) to (2, 2) is a semicircle about (2, 1) with
// radius 1. Each segment takes one unit of the parameter. The caller frees the curve.
Curve* three_segments() {
    Curve* c = curve_start({0, 0});
    c = curve_line_to(c, {2, 0});
    c = curve_arc_through(c, {3, 1}, {2, 2});
    return curve_line_to(c, {0, 2});
}

TEST_F(Curves, CompositeEvaluatesAcrossItsSegments) {
    Curve* c = three_segments();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->segment_count, 3);
    EXPECT_EQ(c->param_end, 3.0);
    EXPECT_EQ(composite_vertex_count(c), 4);
    Vec2 p[2];
    // The end value 3.0 still counts as inside; it belongs to the last segment, as there is no
    // fourth.
    EXPECT_TRUE(curve_eval(c, 3.0, 1, p));
    expect_near(p[0], {0, 2});
    EXPECT_FALSE(curve_eval(c, -1.0, 0, p));  // outside: taken as the start
    expect_near(p[0], {0, 0});
    // A quarter along the first line, 2 long: x = 0.25 · 2 = 0.5, with derivative (2, 0).
    EXPECT_TRUE(curve_eval(c, 0.25, 1, p));
    expect_near(p[0], {0.5, 0});
    expect_near(p[1], {2, 0});
    // 1.5 is halfway through the second segment, the middle of the arc.
    EXPECT_TRUE(curve_eval(c, 1.5, 0, p));
    expect_near(p[0], {3, 1});
    EXPECT_FALSE(curve_eval(c, 4.5, 0, p));
    expect_near(p[0], {0, 2});
    Box box;
    curve_box(c, &box);
    EXPECT_NEAR(box.max_x, 3.0, 1e-12);  // the arc's extreme point, not only its ends
    EXPECT_NEAR(box.min_y, 0.0, 1e-12);
    EXPECT_NEAR(box.max_y, 2.0, 1e-12);
    // The range 0..1 covers only the first line, so the arc's reach to x = 3 must not show.
    curve_box_range(c, 0.0, 1.0, &box);
    EXPECT_NEAR(box.max_x, 2.0, 1e-12);
    curve_free(c);
}

TEST_F(Curves, ArcAboutACentreRunsCounterClockwise) {
    Curve* c = curve_start({1, 0});
    // Both arcs are added to the curve `c` points to, which the checks below read without taking
    // the returned pointer.
    ASSERT_NE(curve_arc_about(c, {0, 0}, {0, 1}), nullptr);  // the short way
    ASSERT_NE(curve_arc_about(c, {0, 0}, {1, 0}), nullptr);  // from (0, 1) three quarters round
    ArcSegment s;
    ASSERT_TRUE(composite_segment(c, 0, &s));
    EXPECT_NEAR(s.k, std::tan(std::numbers::pi / 8), 1e-12);
    ASSERT_TRUE(composite_segment(c, 1, &s));
    // From (0, 1) counter-clockwise to (1, 0) is 270 degrees, so the bulge is tan 67.5, about
    // 2.414; any sweep above 180 degrees gives more than 1.
    EXPECT_NEAR(s.k, std::tan(3 * std::numbers::pi / 8), 1e-12);
    // The point is 3 from the centre while the circle has radius 1. After the refusal the curve
    // still belongs to the test, which frees it.
    EXPECT_EQ(curve_arc_about(c, {0, 0}, {3, 0}), nullptr);  // not on the circle
    curve_free(c);
}

TEST_F(Curves, TangentArcContinuesTheLastDirection) {
    Curve* c = curve_start({1, -1});
    curve_line_to(c, {1, 0});
    // The line before runs straight up into (1, 0), so an arc that leaves upwards and ends at (-1,
    // 0) is the upper half of the unit circle.
    ASSERT_NE(curve_tangent_arc_to(c, {-1, 0}), nullptr);
    ArcSegment s;
    composite_segment(c, 1, &s);
    EXPECT_NEAR(s.k, 1.0, 1e-12);  // leaving upwards: the counter-clockwise semicircle
    const int before = c->segment_count;
    EXPECT_EQ(curve_tangent_arc_to(c, {-1, 0}), c);  // onto its own end: nothing added
    EXPECT_EQ(c->segment_count, before);
    curve_free(c);
}

TEST_F(Curves, MirroringChangesTheSignOfEveryBulge) {
    Curve* c = three_segments();
    // Flipping y turns a counter-clockwise arc into a clockwise one; its middle (3, 1) goes to (3,
    // -1) and the box reaches down to -2.
    ASSERT_TRUE(curve_transform(c, matrix_scaling({0, 0}, 1, -1)));
    ArcSegment s;
    composite_segment(c, 1, &s);
    EXPECT_LT(s.k, 0.0);
    Vec2 p[1];
    curve_eval(c, 1.5, 0, p);
    expect_near(p[0], {3, -1});
    Box box;
    curve_box(c, &box);
    EXPECT_NEAR(box.min_y, -2.0, 1e-12);
    // A rotation keeps the bulges.
    ASSERT_TRUE(curve_transform(c, {0, -1, 0, 1, 0, 0}));
    // The matrix is a quarter turn with determinant 1, so the sign left by the mirroring stays
    // negative.
    composite_segment(c, 1, &s);
    EXPECT_LT(s.k, 0.0);
    curve_free(c);
    // An arc curve takes only similarity matrices.
    Curve* arc = curve_make_arc({{1, 0}, 1.0, {-1, 0}});
    // Stretching x alone would make an ellipse, which one bulge cannot describe; equal factors
    // only enlarge the circle.
    EXPECT_FALSE(curve_transform(arc, matrix_scaling({0, 0}, 2, 1)));
    EXPECT_TRUE(curve_transform(arc, matrix_scaling({0, 0}, 2, 2)));
    // Past 1 the arc runs on round its circle: with radius 2 about the origin, 1.5 is the middle
    // of the lower half.
    curve_eval(arc, 1.5, 0, p);  // the complementary half
    expect_near(p[0], {0, -2});
    curve_free(arc);
}

TEST_F(Curves, MatricesFromFramesAndInverses) {
    const Matrix2 frame = matrix_from_frame({1, 2}, {0, 2}, {-3, 0});
    Matrix2 inverse;
    ASSERT_TRUE(matrix_frame_inverse({1, 2}, {0, 2}, {-3, 0}, &inverse));
    expect_near(matrix_apply(inverse, matrix_apply(frame, {0.25, -4})), {0.25, -4});
    // The right-hand matrix acts first: the frame takes (1, 0) to (1, 2) + (0, 2) = (1, 4), and
    // the translation makes it (2, 5). The other order would give (-2, 6).
    expect_near(matrix_apply(matrix_compose(matrix_translation({1, 1}), frame), {1, 0}), {2, 5});
    // Parallel axes span no plane, and neither does an axis of length zero; the last matrix has
    // determinant 1·4 - 2·2 = 0.
    EXPECT_FALSE(matrix_frame_inverse({0, 0}, {1, 1}, {2, 2}, &inverse));
    EXPECT_FALSE(matrix_frame_inverse({0, 0}, {0, 0}, {2, 2}, &inverse));
    EXPECT_FALSE(matrix_invert({1, 2, 0, 2, 4, 0}, &inverse));
}

TEST_F(Curves, QuadraticRootsInTheUnitInterval) {
    // The values weigh (1-u)², 2u(1-u) and u². For 0, 1, -1 this is 2u - 3u², with roots 0 and
    // 2/3. For 1, 0, -1 the square term vanishes and 1 - 2u leaves one root. A polynomial that is
    // zero everywhere reports no roots.
    struct Case {
        double p0, p1, p2;
        int count;
        double roots[2];
    } cases[] = {
        {1, -1, 1, 1, {0.5, 0}},  // 4u^2 - 4u + 1: a double root
        {1, 1, 1, 0, {}},
        {0, 1, -1, 2, {0.0, 2.0 / 3.0}},
        {1, -1, 0, 2, {1.0 / 3.0, 1.0}},
        {1, 0, -1, 1, {0.5, 0}},
        {0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        double roots[2];
        const int count = bernstein_quadratic_roots(c.p0, c.p1, c.p2, roots);
        // The count is asserted first, because only that many entries of `roots` are compared
        // below.
        ASSERT_EQ(count, c.count) << c.p0 << " " << c.p1 << " " << c.p2;
        for (int i = 0; i < count; ++i) EXPECT_NEAR(roots[i], c.roots[i], 1e-6);
    }
}

}  // namespace
}  // namespace turnkit
