#include "Turnkit/ui/tool_field_rules.h"

#include <algorithm>

namespace turnkit_ui {

namespace {

constexpr FieldRange kBase{-kBaseLimit, kBaseLimit};

bool pointed(int type) { return type == kTypeDiamond || type == kTypeTriangle; }
bool widthed(int type) { return type == kTypeGrooving || type == kTypeThread; }

FieldRange radius_range(int type, double t, double width) {
    if (type == kTypeButton) return {0.01, 1.0};
    if (type == kTypeGrooving) return {0.0, (width - t) / 2.0};
    return {10.01 * t, 5.0};
}

FieldRange width_range(int type, double t, double radius) {
    if (pointed(type)) return {0.001, 85.0};
    if (widthed(type)) return {2.0 * radius + t, kBaseLimit};
    return {0.001, kBaseLimit};
}

// The lower end wins where the ends cross (a groove narrower than the
// tolerance allows no radius above 0).
double nearest_within(double value, FieldRange range) { return std::max(range.low, std::min(value, range.high)); }

void bring_within(int id, int type, double t, const ToolDimensions& dimensions, double& value) {
    if (!tool_field_shown(id, type)) return;
    value = nearest_within(value, tool_field_range(id, type, t, dimensions.radius, dimensions.width));
}

}  // namespace

FieldRange tool_field_range(int id, int type, double tolerance, double radius, double width) {
    switch (id) {
    case kFieldRadius: return radius_range(type, tolerance, width);
    case kFieldAngle:
    case kFieldRightAngle: return pointed(type) ? FieldRange{5.0, 85.0} : kBase;
    case kFieldWidth: return width_range(type, tolerance, radius);
    default: return kBase;
    }
}

bool tool_field_shown(int id, int type) {
    switch (id) {
    case kFieldAngle:
    case kLabelAngle: return pointed(type);
    case kFieldRightAngle:
    case kLabelRightAngle: return type == kTypeTriangle;
    case kFieldWidth:
    case kLabelWidth: return widthed(type);
    case kFieldRadius:
    case kLabelRadius: return type != kTypeThread && type != kTypeTrace;
    case kFieldHeight:
    case kLabelHeight: return type != kTypeButton;
    default: return true;
    }
}

ToolDimensions within_type_limits(ToolDimensions d, int type, double tolerance) {
    // An undefined tool stores no dimensions; its fields wait for a type.
    if (type == kTypeUndefined) return d;
    // The width first, as the fields take them: a groove's radius is bounded
    // by its width. The width is bounded again by the radius so moved, since a
    // negative radius comes up to 0 and may leave the width too narrow.
    bring_within(kFieldWidth, type, tolerance, d, d.width);
    bring_within(kFieldRadius, type, tolerance, d, d.radius);
    bring_within(kFieldWidth, type, tolerance, d, d.width);
    bring_within(kFieldAngle, type, tolerance, d, d.angle);
    bring_within(kFieldRightAngle, type, tolerance, d, d.rightAngle);
    return d;
}

}  // namespace turnkit_ui
