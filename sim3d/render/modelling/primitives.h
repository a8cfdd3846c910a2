// The modelling primitives, built through a builder's frame and state.
// Numbering (vertices from 1 in the order added, polygons from 0):
// - block: 8 corners, x fastest, then y, then z, minus first; counting them
//   from 1 the quads (2,1,3,4) -z, (5,6,8,7) +z, (3,7,8,4) top,
//   (1,2,6,5) bottom, (1,5,7,3) -x, (6,2,4,8) +x.
// - disc: the centre, then the rim; a triangle per side.
// - cylinder: the bottom ring, then the top ring; a quad per side, no ends.
// - cone: the ring, then the apex; a triangle per side, no base.
// - sphere: the top pole, the rings from the top down, the bottom pole.
// Ring vertex i lies at angle 360 i / sides from +x towards +z. Every
// polygon faces outward (counter-clockwise seen from outside), in a
// mirrored frame too.
#pragma once

#include "sim3d/render/modelling/model_builder.h"

namespace rwl {

bool buildBlock(ModelBuilder& builder, float width, float height, float depth);
bool buildCylinder(ModelBuilder& builder, float height, float bottomRadius, float topRadius, int sides);
bool buildCone(ModelBuilder& builder, float height, float radius, int sides);
bool buildDisc(ModelBuilder& builder, float height, float radius, int sides);
bool buildSphere(ModelBuilder& builder, float radius, int detail);

// The limits the primitives accept, shared with the model file reader.
constexpr int kMaxSides = 1024;
constexpr int kMinSphereDetail = 2;
constexpr int kMaxSphereDetail = 64;

}  // namespace rwl
