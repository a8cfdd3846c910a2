// The finishing contour of the compound cycles: its arc rules, its capture
// errors, and the list it builds.
#include <gtest/gtest.h>

#include <cmath>

#include "Lib/Nolvex/tests/turning_fixture.h"
#include "Lib/Nolvex/turning/contour_arcs.h"

namespace nolvex::turning::testing {
namespace {

// The reach limit differs by axis. With a chord of 20 the squared half chord is 100; along the
// first axis the squared radius may fall 0.000009 short of it but not 0.0001, along the second 2
// but not 2.1. Within the limit the centre snaps to the chord's midpoint. For the quarter arcs
// both (5,0) and (0,5) lie 5 from either end, so motion code and radius sign decide between them:
// R-5 clockwise turns 270 degrees about (0,5).
TEST(ContourArcTest, CentreFromRadiusFollowsTheContourRules) {
    struct Case {
        const char* name;
        int motion, plane;
        double radius, p, q;  // increment on the first and second plane axis
        NodeArcResult result;
        double ca, cb;  // expected centre on the two plane axes
    };
    const Case cases[] = {
        {"R10 over a chord of 20 along the first axis: the midpoint", 2, 17, 10, 20, 0, kNodeArcOk, 10, 0},
        {"R-10 the same", 3, 17, -10, 20, 0, kNodeArcOk, 10, 0},
        {"R5 cannot reach across 20", 2, 17, 5, 20, 0, kNodeArcUnreachable, 0, 0},
        {"along the first axis 0.000009 short is still the midpoint", 2, 17, std::sqrt(100 - 0.000009), 20, 0,
         kNodeArcOk, 10, 0},
        {"along the first axis 0.0001 short fails", 2, 17, std::sqrt(100 - 0.0001), 20, 0, kNodeArcUnreachable, 0, 0},
        {"along the second axis 2 short is still the midpoint", 2, 17, std::sqrt(100 - 2.0), 0, 20, kNodeArcOk, 0, 10},
        {"along the second axis 2.1 short fails", 2, 17, std::sqrt(100 - 2.1), 0, 20, kNodeArcUnreachable, 0, 0},
        {"no chord", 2, 17, 5, 0, 0, kNodeArcNoChord, 0, 0},
        {"zero radius", 2, 17, 0, 4, 4, kNodeArcUnreachable, 0, 0},
        // Quarter circles from (0,0) to (5,5) with R5, the first plane axis
        // as abscissa: the short clockwise way turns about (5,0).
        {"clockwise quarter takes the short way", 2, 17, 5, 5, 5, kNodeArcOk, 5, 0},
        {"counter-clockwise quarter", 3, 17, 5, 5, 5, kNodeArcOk, 0, 5},
        {"negative radius takes the long way", 2, 17, -5, 5, 5, kNodeArcOk, 0, 5},
        {"the same under G18 (Z, X)", 2, 18, 5, 5, 5, kNodeArcOk, 5, 0},
    };
    for (const Case& c : cases) {
        // Arrays run in X, Y, Z order. G17 puts the first and second plane axis at 0 and 1; G18
        // takes Z first, so 2 and 0.
        const int a = c.plane == 17 ? 0 : 2, b = c.plane == 17 ? 1 : 0;
        double increment[6]{}, centre[3]{};
        increment[a] = c.p;
        increment[b] = c.q;
        EXPECT_EQ(NodeArcCentreFromRadius(centre, c.motion, c.plane, c.radius, increment, 0.01), c.result) << c.name;
        // Refused rows stop here: only their result code is compared, not the centre.
        if (c.result != kNodeArcOk) continue;
        EXPECT_NEAR(centre[a], c.ca, 1e-9) << c.name;
        EXPECT_NEAR(centre[b], c.cb, 1e-9) << c.name;
    }
}

// The start is the origin, and the check returns true to refuse an arc. With the centre at 5 both
// ends are 5 away, a difference of 0, which passes at 0.01 but not at 0. At 5.02 the distances are
// 5.02 and 4.98, and the difference of 0.04 exceeds 0.01.
TEST(ContourArcTest, RadiusCheckHasNoZeroToleranceExemption) {
    double centre[3] = {5, 0, 0};
    const double end[6] = {10, 0, 0, 0, 0, 0};
    EXPECT_FALSE(CheckNodeArcRadius(17, centre, end, 0.01));
    EXPECT_TRUE(CheckNodeArcRadius(17, centre, end, 0)) << "a tolerance of 0 refuses every I/J/K arc";
    centre[0] = 5.02;
    EXPECT_TRUE(CheckNodeArcRadius(17, centre, end, 0.01));
}

// Angles run counter-clockwise from the first axis, from 0 up to but not including a full turn, so
// (0,-1) gives 3/2 pi and not -1/2 pi. A zero vector has no direction and gives the marker
// -999999.999, which callers must tell apart from an angle.
TEST(ContourArcTest, VectorAngleCoversTheFullTurn) {
    EXPECT_DOUBLE_EQ(VectorAngle(1, 0), 0);
    EXPECT_DOUBLE_EQ(VectorAngle(0, 1), M_PI / 2);
    EXPECT_DOUBLE_EQ(VectorAngle(-1, 0), M_PI);
    EXPECT_DOUBLE_EQ(VectorAngle(0, -1), 3 * M_PI / 2);
    EXPECT_NEAR(VectorAngle(1, -1), 7 * M_PI / 4, 1e-12);
    EXPECT_DOUBLE_EQ(VectorAngle(0, 0), -999999.999);
}

class ContourCaptureTest : public TurningFixture {};

TEST_F(ContourCaptureTest, CaptureErrorsEndTheRun) {
    struct Case {
        const char* name;
        std::string program;
        int code;
        double tolerance;
    };
    const std::string contour = "N10 G0 X10\nG1 Z-10 F0.1\nN20 X30\nM30\n";
    // The arcs start at X10 Z-10. With I5 K0 the centre is X15 Z-10, 5 from the start but about
    // 7.07 from X20 Z-15, far beyond 0.01. The R5 arc to X30 has a half chord of 10, which a
    // radius of 5 cannot span.
    const Case cases[] = {
        {"G71 without a depth of cut", "G0 X30 Z2\nG71 P10 Q20 F0.2\n" + contour, 15, 0.01},
        {"G73 without divisions", "G0 X30 Z2\nG73 P10 Q20 F0.2\n" + contour, 14, 0.01},
        {"the P block is not in the file", "G0 X30 Z2\nG71 U1 R1\nG71 P15 Q20 F0.2\n" + contour, 2, 0.01},
        {"the Q block is not in the file", "G0 X30 Z2\nG71 U1 R1\nG71 P10 Q25 F0.2\n" + contour, 2, 0.01},
        {"an I/K arc off its circle",
         "G0 X30 Z2\nG71 U1 R1\nG71 P10 Q20 F0.2\nN10 G0 X10\nG1 Z-10 F0.1\nG2 X20 Z-15 I5 K0\nN20 X30\nM30\n", 9,
         0.01},
        {"any I/K arc with a tolerance of 0",
         "G0 X30 Z2\nG71 U1 R1\nG71 P10 Q20 F0.2\nN10 G0 X10\nG1 Z-10 F0.1\nG2 X20 Z-15 I5 K-5\nN20 X30\nM30\n", 9, 0},
        {"an R arc too small for its chord",
         "G0 X30 Z2\nG71 U1 R1\nG71 P10 Q20 F0.2\nN10 G0 X10\nG1 Z-10 F0.1\nG2 X30 Z-10 R5\nN20 X30\nM30\n", 9, 0.01},
        {"an R arc without a chord",
         "G0 X30 Z2\nG71 U1 R1\nG71 P10 Q20 F0.2\nN10 G0 X10\nG1 Z-10 F0.1\nG2 X10 Z-10 R5\nN20 X30\nM30\n", 11, 0.01},
        {"a G70 that is its own P block", "G0 X30 Z2\nN1 G70 P1 Q2\nN2 X30\nM30\n", 2, 0.01},
        {"a cycle inside the contour", "G0 X30 Z2\nG71 U1 R1\nG71 P10 Q20 F0.2\nN10 G70 P10 Q20\nN20 X30\nM30\n", 2,
         0.01},
    };
    for (const Case& c : cases) {
        image->arcTolerance = c.tolerance;
        // The first G71 line stores its depth in the image, where it outlives the run. Without
        // this reset a U1 from one row would supply the depth that another row must find missing.
        image->roughingDepth = 0;
        image->divisions = 0;
        run(c.program);
        EXPECT_EQ(error(), 1000 + c.code) << c.name;
        EXPECT_TRUE(interp().run.contour.empty()) << c.name << ": the list is freed";
    }
}

TEST_F(ContourCaptureTest, LabelsMatchAsSubstringsAndTheProgramGoesOnAfterTheGroup) {
    const auto records =
        run("G0 X30 Z2\nG71 U5 R1\nG71 P10 Q20 F0.2\nN100 G0 X10\nG1 Z-10 F0.1\nN20 X30\nG0 X50\nM30\n");
    ASSERT_EQ(error(), 0);
    ASSERT_GE(records.size(), 3u);
    // N100 opened the group (P10 is found inside it); after the cycle the
    // program continues with the block after N20.
    const InterpreterRecord& last = records[records.size() - 2];
    EXPECT_EQ(last.lineNumber, 7);
    EXPECT_DOUBLE_EQ(last.endPosition[0], 50);
}

// Both programs describe the same points. The contour starts at X10 with the start Z of 2, so W-12
// reaches Z-10, U10 W-10 reaches X20 Z-20 and the last U10 reaches X30. Had the capture dropped U
// and W, the end positions would differ.
TEST_F(ContourCaptureTest, IncrementalWordsInsideTheContourMoveTheAxes) {
    const std::string head = "G0 X30 Z2\nG71 U3 R1\nG71 P10 Q20 U0 W0 F0.2\nN10 G0 X10\n";
    const auto absolute = run(head + "G1 Z-10 F0.1\nX20 Z-20\nN20 X30\nM30\n");
    const auto incremental = run(head + "G1 W-12 F0.1\nU10 W-10\nN20 U10\nM30\n");
    // The loop indexes both lists with one counter, so unequal lengths must stop the test here.
    ASSERT_EQ(absolute.size(), incremental.size());
    for (size_t k = 0; k < absolute.size(); ++k) {
        EXPECT_DOUBLE_EQ(absolute[k].endPosition[0], incremental[k].endPosition[0]) << k;
        EXPECT_DOUBLE_EQ(absolute[k].endPosition[2], incremental[k].endPosition[2]) << k;
    }
}

TEST_F(ContourCaptureTest, AShortContourIsExtendedToTheStartLevel) {
    // Reads the list right after the capture, before the cycle consumes it.
    load("G0 X40 Z2\nG71 U50 R1\nG71 P10 Q20 F0.2\nN10 G0 X10\nG1 Z-10 F0.1\nN20 X30\nM30\n");
    // Queries one buffer at a time and stops as soon as the list has nodes; running the whole
    // program would let the cycle use them up. The limit of 50 and the stream end keep a failed
    // capture from looping.
    for (int q = 0; q < 50 && interp().run.contour.empty() && !buffer->streamEnd; ++q) {
        DoQuery_NCChannel_GCodeBuffer(0, 0);
        buffer->stopLookAhead = 0;
    }
    const std::vector<ContourNode>& list = interp().run.contour;
    ASSERT_EQ(list.size(), 4u) << "N10, the feed, N20 and the node at the start X";
    EXPECT_DOUBLE_EQ(list[0].position[0], 10);
    EXPECT_DOUBLE_EQ(list[0].position[2], 2) << "the first node takes the start Z: it is absolute";
    EXPECT_DOUBLE_EQ(list[3].position[0], 40);
    // N20 ends at X30 Z-10, short of the start at X40, so the added node moves in X alone and
    // keeps the last Z.
    EXPECT_DOUBLE_EQ(list[3].position[2], -10);
}

}  // namespace
}  // namespace nolvex::turning::testing
