#include "Lib/Nolvex/turning/corner_hooks.h"

namespace nolvex::turning {

int ResolveAngleMove(char*, int, const double*) { return 0; }

int ResolveCorner(char*) { return -1; }

}  // namespace nolvex::turning
