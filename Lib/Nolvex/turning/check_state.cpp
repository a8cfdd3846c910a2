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
    // The start a check request notes keeps the tick's low 31 bits (a
    // positive number marks a check under way), so the time since is read in
    // 31 bits too, whichever way the start was taken.
    constexpr uint32_t kNotedBits = 0x7FFFFFFFu;
    return ((platform::tick_count() - checkState().startTick) & kNotedBits) > static_cast<uint32_t>(limit);
}

}  // namespace nolvex::turning
