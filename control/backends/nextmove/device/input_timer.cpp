/*
 * Ties a delay to a watched status bit: Run starts it when the bit comes on, sets the target bit
 * once the delay has passed with the bit still on, and stops it when the bit goes off.
 */
#include "control/backends/nextmove/device/input_timer.h"

#include <cstdio>

#include "platform/time/clock.h"

namespace nextmove {

uint32_t CInputTimer::Start() {
    due_ = platform::tick_count() + duration_;
    return due_;
}

void CInputTimer::Stop(BitSet512& status) {
    due_ = 0;
    if (flags_ & kClearWithWatched) status.Set(target_, false);
}

void CInputTimer::Expire(BitSet512& status, bool set) {
    if (set) status.Set(target_, true);
}

void CInputTimer::Run(BitSet512& status, const BitSet512& changes) {
    if (changes.Test(watched_)) {
        if (status.Test(watched_)) Start();
        else Stop(status);
        return;
    }
    // due_ is kept after expiry, so while the watched bit stays on, later calls set the target
    // again if something cleared it, unless kNeverSet is given.
    if (status.Test(watched_) && platform::tick_count() >= due_) {
        Expire(status, (flags_ & kNeverSet) == 0);
    }
}

std::unique_ptr<CInputTimer> parse_input_timer(const char* text) {
    long watched = 0, target = 0, duration = 0;
    long flags = 0;
    // All four numbers must be present; %li also accepts the flags in hexadecimal.
    if (std::sscanf(text, "%ld%ld%ld%li", &watched, &target, &duration, &flags) != 4) return nullptr;
    return std::make_unique<CInputTimer>(static_cast<int32_t>(watched), static_cast<int32_t>(target),
                           static_cast<uint32_t>(duration), static_cast<uint32_t>(flags));
}

}  // namespace nextmove
