// Writes a clump tree as .RWX text (the format of rwx_reader.h): the clump
// and its parts as nested clumps with their tags, render states, matrices,
// vertices and polygons, each polygon preceded by the attributes that change
// before it. Reading the text back gives the same tree. Line 3 carries the
// character advance width: the one the model was read with, else the width
// of the whole tree along x.
#pragma once

#include <string>

#include "sim3d/render/core/model.h"

namespace rwl {

std::string modelText(const Clump& root);

}  // namespace rwl
