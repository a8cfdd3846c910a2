#pragma once
// The label of one scene object in a label mode: its text and colour, or
// nothing when the mode does not label that object.

#include <cstdint>
#include <optional>
#include <string>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

struct LabelText {
    std::string text;
    std::uint32_t color = 0;  // COLORREF
};

// `nested`: the clump hangs below another clump.
std::optional<LabelText> ObjectLabel(SimWindowContext& context, RwClump clump, const koObjectData& record, int mode,
                                     bool nested);
// Label mode 8: the object's floor position relative to the window's
// selected robot, "--" without one of the listed types.
std::string RobotRelativeText(SimWindowContext& context, RwClump object);

}  // namespace ko3d
