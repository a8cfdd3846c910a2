#include "Lib/Nolvex/turning/compensation_hooks.h"

namespace nolvex::turning {

bool CompensateBlock(int) { return false; }

}  // namespace nolvex::turning
