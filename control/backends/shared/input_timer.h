#pragma once
// Timed inputs: a status bit that comes on once another status bit has been
// on for a set time ([NMInTimers] "Timer%d" = "watched target ms flags").
// The NextMove and the networked devices serve the same list at the end of
// their input handlers.

#include <cstdint>
#include <memory>
#include <vector>

#include "control/kernel/core/bitset512.h"

class CInputTimer {
public:
    static constexpr uint32_t kClearWithWatched = 0x1;
    static constexpr uint32_t kNeverSet = 0x10000;

    CInputTimer(int32_t watched, int32_t target, uint32_t duration, uint32_t flags)
        : watched_(watched), target_(target), duration_(duration), flags_(flags) {}
    virtual ~CInputTimer() = default;

    virtual uint32_t Start();
    virtual void Stop(BitSet512& status);
    virtual void Expire(BitSet512& status, bool set);

    // One cycle: the watched bit's change starts or stops the timer, a due
    // timer sets its target while the watched bit stays on.
    void Run(BitSet512& status, const BitSet512& changes);

    int32_t watched() const { return watched_; }
    int32_t target() const { return target_; }

private:
    int32_t watched_;
    int32_t target_;
    uint32_t duration_;
    uint32_t due_ = 0;
    uint32_t flags_;
};

// Parses one "Timer%d" value; null when it does not hold four numbers.
std::unique_ptr<CInputTimer> parse_input_timer(const char* text);

using InputTimerList = std::vector<std::unique_ptr<CInputTimer>>;

// Reads [NMInTimers] "Timer0", "Timer1", ... up to the first missing or
// empty key; a value that does not give four numbers is skipped.
InputTimerList load_input_timers();
