// Ray tests of picking, in a clump's own frame.
#pragma once

#include <optional>

#include "sim3d/render/core/model.h"

namespace rwl {

struct Box {
    Vec3 min, max;
    bool empty = true;
};

Box ownBox(const Clump& clump);

// Whether the ray o + t d meets the box for some t in [tMin, tMax].
bool rayMeetsBox(Vec3 o, Vec3 d, const Box& box, float tMin, float tMax);

// The ray parameter where it crosses the polygon from its front side
// (counter-clockwise as seen), within [tMin, tMax]. mirrored: the frame
// turns the clump inside out, so its back is what faces the viewer.
std::optional<float> rayHitsFront(Vec3 o, Vec3 d, const Clump& clump, const Polygon& polygon, bool mirrored, float tMin,
                                  float tMax);

// The polygon's normal by Newell's method (any length; zero when flat).
Vec3 newellNormal(const Clump& clump, const Polygon& polygon);

}  // namespace rwl
