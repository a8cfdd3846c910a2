#pragma once
// Tool outlines: the insert's shape in the lathe's Z-X plane as a composite
// curve, built from the tool's type and dimensions and placed by its
// orientation, cut direction and mounting.

#include <optional>

#include "Turnkit/curves/curve.h"
#include "Turnkit/tools/tool_record.h"

namespace turnkit {

enum InsertKind : int { kInsertDiamond = 0, kInsertGrooving = 1, kInsertButton = 2, kInsertTriangle = 3 };

// Kind and six reals (angles in radians); see insert_from_tool for their order.
struct InsertDescription {
    int kind = kInsertButton;
    double values[6] = {};
    int grooving_flag = 0;
};

struct OutlineSettings {
    InsertDescription insert;
    int reference_flag = 0;  // 1: the theoretical sharp corner is the reference
    int orientation = kOutside;
    int cut = 1;
    double height = 0.0;
    // Which grooving corner is the placement reference (0 or 1); nothing here
    // chooses one, so it starts outside both and the outline is not shifted.
    int groove_side = -1;
};

std::optional<InsertDescription> insert_from_tool(const ToolRecord& tool);
int cut_code(const ToolRecord& tool);
OutlineSettings outline_settings(const ToolRecord& tool);

// The insert in its own frame (nose centre or sharp tip at the origin, body
// towards -y); null when the dimensions leave no outline.
Curve* build_insert_outline(const OutlineSettings& settings);
Curve* build_thread_outline(const ToolRecord& tool);

// The placed outline; null when none can be built.
Curve* create_tool_outline(const ToolRecord& tool, bool above_axis);

}  // namespace turnkit
