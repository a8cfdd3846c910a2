// scenetool info: a model's part tree with tags and counts.
#pragma once

#include <ostream>

#include "sim3d/render/rwl.h"

namespace scenetool {

struct TreeCounts {
    int clumps = 0, vertices = 0, polygons = 0;
};

// One line per clump, indented by depth: its tag, own vertices and own
// polygons; then the totals. Returns the totals.
TreeCounts printTree(std::ostream& out, RwClump root);

}  // namespace scenetool
