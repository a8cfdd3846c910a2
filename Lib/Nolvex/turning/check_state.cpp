#include "Lib/Nolvex/turning/check_state.h"

#include "Lib/Nolvex/turning/interp_state.h"
#include "platform/time/clock.h"

namespace nolvex::turning {

CheckState& checkState() {
    static CheckState state;
    return state;
}

NCSharedMemory* CheckImage() { return interp().image; }

bool CheckStopRequested() { return interp().checkStopped.load(); }

int32_t CheckTimeLimit() { return CheckImage() ? CheckImage()->macroTimeLimit : 0; }

bool CheckTimeExceeded() {
    const int32_t limit = CheckTimeLimit();
    if (limit <= 0) return false;
    return platform::tick_count() - checkState().startTick > static_cast<uint32_t>(limit);
}

}  // namespace nolvex::turning
