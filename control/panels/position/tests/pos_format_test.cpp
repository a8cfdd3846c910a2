/*
 * Checks the fixed-width axis text against exact strings, blanks included, and the clamping of the
 * width setting. Each table row supplies one value with its style and width, and a single
 * parameterized test formats and compares it.
 */
#include <gtest/gtest.h>

#include "control/panels/position/pos_format.h"

namespace {

struct FormatCase {
    double value;
    int axis;
    const char* suffix;
    int decimals;
    double factor;
    bool readout;
    int width;
    const char* expected;
};

// Makes a failing case print as its value and expected text instead of raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.value << " -> \"" << c.expected << '"'; }

class AxisTextTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(AxisTextTest, FormatsTheFixedWidthField) {
    const FormatCase& c = GetParam();
    AxisTextStyle style;
    // Index 3 gives 'A', the rotary axis, which follows other width rules than the linear ones.
    style.letter = "XYZA"[c.axis];
    style.axis = c.axis;
    style.decimals = c.decimals;
    style.factor = c.factor;
    style.suffix = c.suffix;
    style.readout = c.readout;
    const std::string text = format_axis_text(c.value, style, c.width);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(static_cast<int>(text.size()), c.width);
}

// Worked cases: -0.00005 scales to -5, which is not below -5, so it loses its sign and (-5 + 5) /
// 10 gives 0; 0.00005 gives (5 + 5) / 10 = 1. At width 12 a linear number has 7 characters, so
// 100.0000 with 8 needs width 13. In the readout, 7841.56 scales to 784156, at or above 10^5, and
// switches to "dg"; 84156 stays below and keeps "deg".
INSTANTIATE_TEST_SUITE_P(Values, AxisTextTest,
                         ::testing::Values(
                             // Values that round to zero show no sign; half a unit rounds up.
                             FormatCase{-0.00004, 0, "in", 4, 1, true, 12, "X  0.0000 in"},
                             FormatCase{-0.00005, 0, "in", 4, 1, true, 12, "X  0.0000 in"},
                             FormatCase{-0.00006, 0, "in", 4, 1, true, 12, "X -0.0001 in"},
                             FormatCase{0.00005, 0, "in", 4, 1, true, 12, "X  0.0001 in"},
                             FormatCase{99.9999, 0, "in", 4, 1, true, 12, "X 99.9999 in"},
                             FormatCase{-12.5, 1, "in", 4, 1, false, 12, "Y-12.5000 in"},
                             FormatCase{1.0, 2, "mm", 3, 25.4, true, 12, "Z  25.400 mm"},
                             // Too wide for the field: the overflow mark, never a cut number.
                             FormatCase{100.0, 0, "in", 4, 1, true, 12, "X ####### in"},
                             FormatCase{100.0, 0, "in", 4, 1, false, 12, "X ####### in"},
                             FormatCase{-1234.5678, 0, "in", 4, 1, true, 12, "X ####### in"},
                             FormatCase{100.0, 0, "in", 4, 1, true, 13, "X 100.0000 in"},
                             // The readout trades "deg" for "dg" to fit one more digit; the table does not.
                             FormatCase{7841.56, 3, "deg", 2, 1, true, 12, "A 7841.56 dg"},
                             FormatCase{7841.56, 3, "deg", 2, 1, false, 12, "A ###### deg"},
                             FormatCase{841.56, 3, "deg", 2, 1, true, 12, "A 841.56 deg"},
                             FormatCase{1e300, 0, "in", 4, 1, true, 12, "X ####### in"}));

TEST(PosTextWidth, IsClampedToTenToFifteen) {
    EXPECT_EQ(clamp_pos_text_width(8), 10);
    EXPECT_EQ(clamp_pos_text_width(20), 15);
    EXPECT_EQ(clamp_pos_text_width(12), 12);
}

}  // namespace
