#pragma once
// The plain shapes the resource folder is made of, built with the scene
// library's modelling calls, and the bitmaps beside them.

#include <filesystem>
#include <initializer_list>

#include "sim3d/objects/kinematics_table.h"
#include "sim3d/render/rwl.h"

namespace ko3d::resources {

struct Colour {
    float r, g, b;
};

// A box standing on its origin; with face1 its front carries a polygon
// tagged 1, with face2 its top one tagged 2 (the faces textures go on).
RwClump TexturedBox(float width, float height, float depth, bool face1, bool face2, Colour colour);

struct TaggedPart {
    int tag;  // 0: part of the root itself
    RwV3d size;
    RwV3d centre;
};
// A root clump with one block part per entry, each its own tagged clump.
RwClump TaggedParts(std::initializer_list<TaggedPart> parts, Colour colour);

// A robot's links as nested clumps with the row's part tags: the base, the
// joints' links one above the other, the last link and its two fingers.
RwClump LinkChain(const KinematicsEntry& row, Colour colour);

// The weld jig: a plate with areas tagged 2 and 3 and the hidden position
// markers 101..103.
RwClump WeldJig();

// One 3D text character: a block `width` wide along x from its origin, so
// the model's advance width is the width.
RwClump Character(float width, bool solid);

// An 8 x 8 24-bit bitmap of one colour.
bool WriteBitmap(const std::filesystem::path& file, Colour colour);

}  // namespace ko3d::resources
