// The rules that the tool type and the material names follow, as tables.

#include <gtest/gtest.h>

#include "Turnkit/ui/material_names.h"
#include "Turnkit/ui/tool_field_rules.h"

namespace turnkit_ui {
namespace {

// Checks, without opening a dialog, the plain functions that decide which tool fields a type
// shows, what range a field takes, how dimensions are moved into that range, and how material
// names are numbered and sorted. The tests are tables: a loop feeds each row to the function and
// streams the row's own values or label into the message, so a failure names its case. The
// tolerance t is passed in by the test, which fixes limits derived from it; 10.01 * t, for
// instance, is 0.0005005.
constexpr double t = 0.00005;

TEST(ToolFieldRules, RangesFollowTheType) {
    struct Case {
        int field, type;
        double radius, width;
        FieldRange expected;
    };
    const Case cases[] = {
        {kFieldRadius, kTypeDiamond, 0, 0, {10.01 * t, 5}},
        {kFieldRadius, kTypeTriangle, 0, 0, {10.01 * t, 5}},
        {kFieldRadius, kTypeButton, 0, 0, {0.01, 1}},
        {kFieldRadius, kTypeGrooving, 0, 0.25, {0, (0.25 - t) / 2}},
        {kFieldRadius, kTypeThread, 0, 0, {10.01 * t, 5}},
        {kFieldRadius, kTypeTrace, 0, 0, {10.01 * t, 5}},
        {kFieldAngle, kTypeDiamond, 0, 0, {5, 85}},
        {kFieldRightAngle, kTypeTriangle, 0, 0, {5, 85}},
        {kFieldAngle, kTypeButton, 0, 0, {-kBaseLimit, kBaseLimit}},
        {kFieldWidth, kTypeDiamond, 0, 0, {0.001, 85}},
        {kFieldWidth, kTypeButton, 0, 0, {0.001, kBaseLimit}},
        {kFieldWidth, kTypeGrooving, 0.1, 0, {0.2 + t, kBaseLimit}},
        {kFieldWidth, kTypeThread, 0.01, 0, {0.02 + t, kBaseLimit}},
        {kFieldOffsetZ, kTypeDiamond, 0, 0, {-kBaseLimit, kBaseLimit}},
    };
    for (const Case& c : cases) {
        // Radius and width bound each other, so both go in. A groove 0.25 wide allows a radius up
        // to (0.25 - 0.00005) / 2 = 0.124975, and a radius of 0.1 asks for a width of at least
        // 0.20005.
        const FieldRange range = tool_field_range(c.field, c.type, t, c.radius, c.width);
        EXPECT_DOUBLE_EQ(range.low, c.expected.low) << c.field << " type " << c.type;
        EXPECT_DOUBLE_EQ(range.high, c.expected.high) << c.field << " type " << c.type;
    }
}

TEST(ToolFieldRules, FieldsShownByType) {
    // Angle, right angle, width, radius, height per type 0..6.
    const int fields[] = {kFieldAngle, kFieldRightAngle, kFieldWidth, kFieldRadius, kFieldHeight};
    // Rows are indexed by the type's number and columns by the position in fields, so a new type
    // or a reordered field has to change both tables together.
    const bool shown[7][5] = {
        {false, false, false, true, true},   // undefined
        {true, false, false, true, true},    // diamond
        {true, true, false, true, true},     // triangle
        {false, false, false, true, false},  // button
        {false, false, true, true, true},    // grooving
        {false, false, true, false, true},   // thread
        {false, false, false, false, true},  // trace
    };
    for (int type = 0; type < 7; ++type)
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(tool_field_shown(fields[f], type), shown[type][f]) << fields[f] << " type " << type;
    // Labels have ids of their own and must follow the field they name.
    EXPECT_EQ(tool_field_shown(kLabelRightAngle, kTypeTriangle), true);
    EXPECT_EQ(tool_field_shown(kLabelHeight, kTypeButton), false);
}

TEST(ToolFieldRules, DimensionsTakenOverAreMovedToTheNearestLimit) {
    struct Case {
        const char* what;
        int type;
        ToolDimensions from, expected;
    };
    // The radius is settled before the width: radius 0.1 with width 0 widens the groove to 0.20005
    // instead of shrinking the radius. Values the type hides pass through, as the groove's angle
    // 80 does. An undefined tool keeps radius 0 even though it shows that field.
    const Case cases[] = {
        {"within the limits", kTypeTriangle, {0.01, 30, 60, 0}, {0.01, 30, 60, 0}},
        {"angles past both ends", kTypeTriangle, {0.01, 0, 100, 0}, {0.01, 5, 85, 0}},
        {"a groove widened for its radius", kTypeGrooving, {0.1, 80, 0, 0}, {0.1, 80, 0, 0.2 + t}},
        {"a negative radius comes up to 0 with the width", kTypeGrooving, {-1, 0, 0, 0}, {0, 0, 0, t}},
        {"a button's radius", kTypeButton, {0, 0, 0, 0}, {0.01, 0, 0, 0}},
        {"a thread keeps its hidden radius", kTypeThread, {-1, 0, 0, 0.1}, {-1, 0, 0, 0.1}},
        {"a trace shows none of them", kTypeTrace, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"an undefined tool keeps them all", kTypeUndefined, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const ToolDimensions d = within_type_limits(c.from, c.type, t);
        EXPECT_DOUBLE_EQ(d.radius, c.expected.radius) << c.what;
        EXPECT_DOUBLE_EQ(d.angle, c.expected.angle) << c.what;
        EXPECT_DOUBLE_EQ(d.rightAngle, c.expected.rightAngle) << c.what;
        EXPECT_DOUBLE_EQ(d.width, c.expected.width) << c.what;
    }
}

TEST(MaterialNames, NewNamesCountOnFromTheCopiedOne) {
    struct Case {
        const char* name;
        std::vector<std::string> taken;
        const char* expected;
    };
    // The number at the end is raised until the name is free: "Steel 9" skips the taken "Steel 10"
    // and becomes "Steel 11". A name without a number starts at 1, and one made of digits alone is
    // counted up itself.
    const Case cases[] = {
        {"Carbide", {"Carbide"}, "Carbide1"},
        {"HSS12", {"HSS12"}, "HSS13"},
        {"Carbide", {"Carbide", "Carbide1", "Carbide2"}, "Carbide3"},
        {"7", {"7"}, "8"},
        {"Steel 9", {"Steel 9", "Steel 10"}, "Steel 11"},
        {"carbide", {"carbide", "Carbide1"}, "carbide1"},  // case matters
    };
    for (const Case& c : cases) EXPECT_EQ(next_free_name(c.name, c.taken), c.expected) << c.name;
}

TEST(MaterialNames, TrimmedAtTheRightAndSortedWithoutCase) {
    EXPECT_EQ(trim_right("Carbide  \t"), "Carbide");
    EXPECT_EQ(trim_right("  HSS"), "  HSS");
    EXPECT_TRUE(material_name_before("carbide", "HSS"));
    // Names equal but for case still need a fixed order, and the capital goes first.
    EXPECT_TRUE(material_name_before("Carbide", "carbide"));
    EXPECT_FALSE(material_name_before("HSS", "carbide"));
}

}  // namespace
}  // namespace turnkit_ui
