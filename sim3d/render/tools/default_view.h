// The camera scenetool looks at a model through, for pick and render alike,
// so that a pick names what the rendered picture shows at that pixel.
#pragma once

#include "sim3d/render/rwl.h"

namespace scenetool {

constexpr float kViewPitch = 30.0f;  // degrees above the model's centre
constexpr float kViewYaw = 30.0f;    // degrees about y from the +z side
constexpr float kViewWindow = 0.6f;  // half size at unit distance, the narrower side

// A scene view's placement (half turn about y, on its orbit, pointed at
// the target) around the centre of the model's world box, far enough away
// for the whole box to fit. 0 when the model has no vertices.
RwCamera makeDefaultCamera(RwClump model, int width, int height);

// The model's world box over its whole hierarchy; false when it has no
// vertices.
bool hierarchyBox(RwClump model, RwV3d* min, RwV3d* max);

}  // namespace scenetool
