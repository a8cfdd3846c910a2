// The shared scene library: its calls come from the floors linked in whole
// (see CMakeLists.txt); this file only gives the library its own object.
#include "sim3d/render/rwl.h"
