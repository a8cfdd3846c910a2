#pragma once
// Macro variables that name work offsets: #5201-#5206 the work shift,
// #5221-#5326 G54-G59 (twenty numbers per system), #7001-#7946 G54 P1-P48
// (twenty per P). Axis numbers above 5 name nothing.

#include "Lib/Nolvex/image/nc_shared_memory.h"

namespace nolvex {

// The image's value that variable n names, or null.
double* WorkOffsetVariable(NCSharedMemory& image, int n);

}  // namespace nolvex
