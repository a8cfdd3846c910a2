#pragma once
// The generator's drawing steps shared by its model files: a coloured block
// or cylinder put into the clump being built, the frame's transform reset
// around it so that the next step starts from the clump's origin.

#include "sim3d/render/rwl.h"

namespace ko3d::resources {

struct Rgb {
    float r, g, b;
};

// A block of the given size centred at a point of the clump being built.
inline void block(RwV3d size, RwV3d centre, Rgb c) {
    RwIdentityCTM();
    RwSetColor(c.r, c.g, c.b);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    RwTranslateCTM(centre.x, centre.y, centre.z);
    RwBlock(size.x, size.y, size.z);
    RwIdentityCTM();
}

// A cylinder standing on `base`, along y.
inline void cylinder(float height, float radius, RwV3d base, Rgb c) {
    RwIdentityCTM();
    RwSetColor(c.r, c.g, c.b);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    RwTranslateCTM(base.x, base.y, base.z);
    RwCylinder(height, radius, radius, 16);
    RwIdentityCTM();
}

// A cylinder along x from `base`.
inline void cylinder_x(float length, float radius, RwV3d base, Rgb c) {
    RwIdentityCTM();
    RwSetColor(c.r, c.g, c.b);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    RwTranslateCTM(base.x, base.y, base.z);
    RwRotateCTM(0, 0, 1, -90);
    RwCylinder(length, radius, radius, 16);
    RwIdentityCTM();
}

}  // namespace ko3d::resources
