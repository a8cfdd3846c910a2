// scenetool pick: the pick record of a point of the default view, in words.
#pragma once

#include <ostream>

#include "sim3d/render/rwl.h"

namespace scenetool {

// Prints the camera, then the record (or "nothing hit"). False when the pick
// itself failed.
bool printPick(std::ostream& out, RwScene scene, RwCamera camera, int x, int y);

}  // namespace scenetool
