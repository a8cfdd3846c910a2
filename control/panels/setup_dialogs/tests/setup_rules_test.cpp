// The set-up dialogs' value rules: numbers written with the display decimals,
// offsets in either unit, the spindle's step, soft-limit ranges, the drag
// snap and the value Set Axis To Zero gives.
#include <gtest/gtest.h>

#include <cmath>

#include "control/panels/setup_dialogs/setup_rules.h"

namespace {

// Checks the arithmetic behind the set-up dialogs as plain functions, with no controller, window
// or profile. Each rule takes its inputs as arguments, so the tests share no state and can run in
// any order. The expected values sit on the edges of the rules: rounding to zero, the tolerance,
// the end of a range and a negative value on the grid.
TEST(SetupRules, NumbersKeepTheirDecimalsWithTrailingZerosTrimmed) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {123.4567, 4, "123.4567"}, {254.0000000001, 4, "254"}, {25.4, 4, "25.4"},       {-0.00001, 4, "0"},
        {1.23456, 2, "1.23"},      {-2.5, 4, "-2.5"},          {1000000, 4, "1000000"}, {0.5, 0, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_trimmed(c.value, c.decimals), c.text) << c.value;
}

TEST(SetupRules, OffsetUnitsAndTolerance) {
    EXPECT_DOUBLE_EQ(offset_shown(0.5, true), 12.7);
    EXPECT_DOUBLE_EQ(offset_stored(25.4, true), 1.0);
    EXPECT_DOUBLE_EQ(offset_shown(0.5, false), 0.5);
    // The tolerance is 0.00005: a difference of 0.00004 is no edit, one of 0.00006 is.
    EXPECT_FALSE(offset_edited(0.50004, 0.5, 0.00005));
    EXPECT_TRUE(offset_edited(0.50006, 0.5, 0.00005));
    // Current Z on a metric machine with INCH selected is stored in millimetres.
    EXPECT_DOUBLE_EQ(offset_from_current_z(-2.0, -1.0, true, false), -25.4);
    EXPECT_DOUBLE_EQ(offset_from_current_z(-2.0, -1.0, true, true), -1.0);
    EXPECT_DOUBLE_EQ(offset_from_current_z(-2.0, -1.0, false, false), -1.0);
}

TEST(SetupRules, SpindleStepFollowsTheSpeedRange) {
    EXPECT_EQ(spindle_scroll_step(0, 5400), 10);
    // The width of the range decides, not its top: 1000 - 100 = 900 gives step 1, while a full
    // 1000 already gives 10.
    EXPECT_EQ(spindle_scroll_step(100, 1000), 1);
    EXPECT_EQ(spindle_scroll_step(0, 1000), 10);
}

TEST(SetupRules, SoftLimitRangesFollowTheHomingDirection) {
    // Homing to the negative end puts the travel at 0 to 6, homing to the positive end at -6 to 0.
    // The last argument is the opposite limit, which bounds the range on its side: with a positive
    // limit of 5 the negative one may go from 0 to 5.
    const LimitRange negHomeNeg = soft_limit_negative_range(6, true, 5);
    const LimitRange posHomeNeg = soft_limit_positive_range(6, true, 1);
    EXPECT_EQ(negHomeNeg.low, 0);
    EXPECT_EQ(negHomeNeg.high, 5);
    EXPECT_EQ(posHomeNeg.low, 1);
    EXPECT_EQ(posHomeNeg.high, 6);
    const LimitRange negHomePos = soft_limit_negative_range(6, false, -1);
    const LimitRange posHomePos = soft_limit_positive_range(6, false, -5);
    EXPECT_EQ(negHomePos.low, -6);
    EXPECT_EQ(negHomePos.high, -1);
    EXPECT_EQ(posHomePos.high, 0);
}

TEST(SetupRules, DraggedValuesSnapDownOntoTheGridAndStopAtTheTravel) {
    // Snapping goes down, not towards zero, so -1.37 becomes -1.4. Values beyond the travel stop
    // at 6 or -6, and 1.3, already on the grid, must not drop a step.
    struct Case {
        double value, expected;
    } cases[] = {{1.37, 1.3}, {-1.37, -1.4}, {7.3, 6.0}, {-9, -6}, {5.99, 5.9}, {1.3, 1.3}};
    for (const Case& c : cases) EXPECT_NEAR(cs_drag_snap(c.value, -6, 0.1), c.expected, 1e-9) << c.value;
    // Every snapped value is a multiple of the resolution.
    for (double v = -6; v < 6; v += 0.0137) {
        const double snapped = cs_drag_snap(v, -6, 0.1);
        EXPECT_NEAR(std::round(snapped * 10), snapped * 10, 1e-6) << v;
    }
}

TEST(SetupRules, AxisToZeroValueByTouchPosition) {
    EXPECT_EQ(axis_zero_value(1, 0.5), 0);
    // Positions 2 and 3 give half of the second argument, 0.5 / 2 = 0.25, with opposite signs.
    EXPECT_EQ(axis_zero_value(2, 0.5), -0.25);
    EXPECT_EQ(axis_zero_value(3, 0.5), 0.25);
}

TEST(SetupRules, ClampValueStoresTheBound) {
    double v = 5;
    // The value is passed by reference, so the bound is both returned and written back to the
    // variable.
    EXPECT_EQ(clamp_value(v, 0, 1), 1);
    EXPECT_EQ(v, 1);
    v = -1;
    EXPECT_EQ(clamp_value(v, 0, 1), 0);
}

}  // namespace
