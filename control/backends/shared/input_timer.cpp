/*
 * Each cycle Run looks at the watched bit: an edge starts or stops the timer, and a cycle without
 * an edge checks whether it is due. Run goes through the virtual Start, Stop and Expire, so a
 * derived timer can change those steps. The list of timers comes from numbered settings keys.
 */
#include "control/backends/shared/input_timer.h"

#include <cstdio>
#include <string>

#include "control/kernel/core/settings_service.h"
#include "platform/time/clock.h"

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
        if (status.Test(watched_))
            Start();
        else
            Stop(status);
        // A cycle with an edge ends here, so even a duration of 0 sets the target in a later cycle
        // at the earliest.
        return;
    }
    if (status.Test(watched_) && platform::tick_count() >= due_) {
        Expire(status, (flags_ & kNeverSet) == 0);
    }
}

std::unique_ptr<CInputTimer> parse_input_timer(const char* text) {
    long watched = 0, target = 0, duration = 0;
    long flags = 0;
    // Only the flags are read with %li, so 0x10000 works there while the first three numbers must
    // be decimal.
    if (std::sscanf(text, "%ld%ld%ld%li", &watched, &target, &duration, &flags) != 4) return nullptr;
    return std::make_unique<CInputTimer>(static_cast<int32_t>(watched), static_cast<int32_t>(target),
                                         static_cast<uint32_t>(duration), static_cast<uint32_t>(flags));
}

InputTimerList load_input_timers() {
    InputTimerList timers;
    SettingSectionScope section("NMInTimers");
    for (int n = 0;; ++n) {
        const std::string key = "Timer" + std::to_string(n);
        const std::string text = app_settings().GetSettingString(key.c_str(), "");
        if (text.empty()) break;
        if (auto timer = parse_input_timer(text.c_str())) timers.push_back(std::move(timer));
    }
    return timers;
}
