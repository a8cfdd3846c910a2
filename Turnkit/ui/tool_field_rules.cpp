#include "Turnkit/ui/tool_field_rules.h"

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

}  // namespace turnkit_ui
