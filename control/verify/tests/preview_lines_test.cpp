// The solid engine's set-up file and command lines, byte for byte.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "control/verify/preview_lines.h"

namespace verify {
namespace {

// The stock's Z origin is its top, while the file wants the bottom: 0.5 - 1.5 gives the -1 in the
// 24000 line. The double space after 7000 and the empty last line are part of the expected text.
TEST(PreviewLines, SetupFileLineForLine) {
    VerifySettings s;
    s.stockOrigin = {1, 2, 0.5};
    s.stockSize = {4, 3.25, 1.5};
    s.initialToolPos = {0, -1, 2};
    EXPECT_EQ(preview_setup_text(s),
              "0 24003 0 0 9\n"
              "0 24002 0 0 0\n"
              "0 24100 2.5 200\n"
              "0 24101 8\n"
              "0 24102 10\n"
              "0 24000 1 2 -1 4 3.25 1.5\n"
              "0 24005 0 0\n"
              "0 20001 T2 1 .05 0 0 0 0 0 2 .05 2 1 0 0 0 0\n"
              "0 7000  0 -1 2\n"
              "\n");
}

// The tool's shape is added to 20000, so 12 gives 20012, and the third value is written one
// higher, 2 as 3. Diameter and length each appear twice in a line. The 1e-7 checks that exponents
// get two digits.
TEST(PreviewLines, MovesAndTools) {
    const double p[3] = {1.5, -0.25, 1e-7};
    ToolValues bull{3, 12, 2, 0.5, 2.75, 0.0625, 90};
    ToolValues drill{7, 4, 3, 0.25, 1, 0, 30};
    const struct {
        std::string got, want;
    } cases[] = {
        {preview_move_line(1, false, p), "1 7000 1.5 -0.25 1e-07"},
        {preview_move_line(42, true, p), "42 7001 1.5 -0.25 1e-07"},
        {preview_tool_line(3, bull), "3 20012 T3 3 0.5 0.0625 0 0 90 0 2.75 0.5 2.75 1 0 0 0 0"},
        {preview_tool_line(9, drill), "9 20004 T7 4 0.25 0 0 0 30 0 1 0.25 1 1 0 0 0 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// One arc and the lines it must produce, one for each piece. Offsets run from the start to the
// centre, axis by axis; the planes are 0 for XY, 1 for ZX and 2 for YZ.
struct ArcCase {
    const char* name;
    int plane;
    bool ccw;
    double start[3], offsets[3], end[3];
    std::vector<std::string> lines;
};

TEST(PreviewLines, ArcsAndWhereTheyAreSplit) {
    const double r = 1;
    // The code is 7172 + 10 * plane, plus 1 for counter-clockwise: ZX counter-clockwise gives
    // 7183. Where an arc is split here, the first piece ends level with the centre, in Y for the
    // XY plane and in Z for the other two. A start or end already on that level adds no piece, as
    // the XY half shows. The centre is absolute, but its coordinate across the plane is written as
    // 0: the YZ arc at X 5 has centre X 0.
    const ArcCase cases[] = {
        {"XY half, clockwise", 0, false, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {"1 7172 1 0 0 2 0 0"}},
        {"XY full, counter-clockwise",
         0,
         true,
         {0, 0, -1},
         {1, 0, 0},
         {0, 0, -1},
         {"1 7173 1 0 0 2 0 -1", "2 7173 1 0 0 0 0 -1"}},
        {"YZ ccw from 0.5 pi to 1.5 pi",
         2,
         true,
         {5, 0, r},
         {0, 0, -r},
         {5, 0, -r},
         {"1 7193 0 0 0 5 -1 0", "2 7193 0 0 0 5 0 -1"}},
        {"YZ quarter, no crossing", 2, true, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {"1 7193 0 0 0 0 0 1"}},
        // In the ZX plane (Z to X) clockwise from Z +1 to Z -1 passes X -1;
        // counter-clockwise passes X +1.
        {"ZX clockwise", 1, false, {0, 3, 1}, {0, 0, -1}, {0, 3, -1}, {"1 7182 0 0 0 -1 3 0", "2 7182 0 0 0 0 3 -1"}},
        {"ZX counter-clockwise",
         1,
         true,
         {0, 3, 1},
         {0, 0, -1},
         {0, 3, -1},
         {"1 7183 0 0 0 1 3 0", "2 7183 0 0 0 0 3 -1"}},
        {"YZ full circle from angle 0",
         2,
         false,
         {2, 1, 0},
         {0, -1, 0},
         {2, 1, 0},
         {"1 7192 0 0 0 2 -1 0", "2 7192 0 0 0 2 1 0"}},
    };
    for (const ArcCase& c : cases) {
        std::vector<std::string> lines;
        // The numbers run on through the pieces of one arc and begin at 1 again for the next case.
        long sequence = 1;
        for (const ArcPiece& piece : preview_arc_pieces(c.plane, c.ccw, c.start, c.offsets, c.end))
            lines.push_back(preview_arc_line(sequence++, c.plane, c.ccw, piece.centre, piece.end));
        // Whole lists are compared, so a missing or surplus piece fails as well as a wrong line.
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

}  // namespace
}  // namespace verify

// The lines are written without printf; they must read as "%g" would write
// them, digit for digit, at the edges of its two notations too.
TEST(PreviewLines, NumbersAreWrittenAsPrintfWritesThem) {
    // Six significant digits decide the notation: 123456 stays plain, 1234567 becomes 1.23457e+06.
    // Some values change only by rounding: 999999.5 carries over to 1e+06, and 0.00099999951 to
    // 0.001.
    const double values[] = {0,
                             -0.0,
                             1,
                             -1.5,
                             1.0 / 3,
                             2.0 / 3,
                             0.0001,
                             0.00001,
                             1e-5 / 3,
                             123456,
                             1234567,
                             999999.5,
                             9999995,
                             -2.54e-7,
                             1e20,
                             3.14159265,
                             -1e-300,
                             0.000999,
                             0.00099999951,
                             12.3456789,
                             100000.05,
                             5e-324,
                             1.7976931348623157e308};
    for (const double v : values) {
        // Negating tries each value with both signs, zero included, and the factor of 7 takes the
        // largest double past its range, so infinity is compared too.
        const double p[3] = {v, -v, v * 7};
        char expected[200];
        std::snprintf(expected, sizeof expected, "%ld 7001 %g %g %g", 123456789L, p[0], p[1], p[2]);
        EXPECT_EQ(verify::preview_move_line(123456789L, true, p), expected) << v;
        // The centre's Y is expected as given, although this is the ZX plane: the line writer
        // zeroes nothing, that is done when the arc is split into pieces.
        std::snprintf(expected, sizeof expected, "%ld 7183 %g %g %g %g %g %g", -4L, p[0], p[1], p[2], p[2], p[1], p[0]);
        // The reverse of p, so that a centre and an end written in the wrong order would show.
        const double q[3] = {p[2], p[1], p[0]};
        EXPECT_EQ(verify::preview_arc_line(-4L, 1, true, p, q), expected) << v;
    }
}
