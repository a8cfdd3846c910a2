#pragma once
// What the tool type decides in the set-up dialog: the range of each numeric
// field and which fields are shown. Plain rules, so that they are checked
// without a window. Lengths are inches.

#include <utility>

namespace turnkit_ui {

// Control ids of dialog 170's numeric fields and their labels.
enum ToolFieldId : int {
    kFieldAngle = 1141,
    kFieldRightAngle = 1136,
    kFieldWidth = 1135,
    kFieldRadius = 1142,
    kFieldHeight = 1145,
    kFieldOffsetZ = 1144,
    kFieldOffsetX = 1143,
    kLabelAngle = 1729,
    kLabelRightAngle = 1730,
    kLabelWidth = 1731,
    kLabelRadius = 1732,
    kLabelHeight = 1735,
};

// Type combo indices (= ToolType).
enum ToolTypeIndex : int {
    kTypeUndefined = 0,
    kTypeDiamond = 1,
    kTypeTriangle = 2,
    kTypeButton = 3,
    kTypeGrooving = 4,
    kTypeThread = 5,
    kTypeTrace = 6,
};

struct FieldRange {
    double low;
    double high;
};

inline constexpr double kBaseLimit = 1000000.0;

// The range of field `id` for type `type`, given the tolerance t and the
// radius and width the fields hold now (a groove's radius and width bound
// each other). Fields without a rule of their own keep the base limits.
FieldRange tool_field_range(int id, int type, double tolerance, double radius, double width);

// Whether field `id` (or its label) is shown for type `type`.
bool tool_field_shown(int id, int type);

// The dimensions the numeric fields give a tool.
struct ToolDimensions {
    double radius = 0, angle = 0, rightAngle = 0, width = 0;
};

// The dimensions for a tool of type `type` taken over from fields filled for
// another type (or left from the tool shown before an undefined one): each
// dimension the type shows is moved to the nearest end of its range, those
// within it are kept. The outlines divide by these dimensions, and the fields
// only clamp what the operator edits, so nothing else would keep a value
// outside the new type's limits from being stored.
ToolDimensions within_type_limits(ToolDimensions dimensions, int type, double tolerance);

}  // namespace turnkit_ui
