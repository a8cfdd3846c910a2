#pragma once
// Timing of the engine thread: wrap-aware arithmetic on the 32-bit
// millisecond tick count, and the beat generator. Time comes from the
// program's clock (platform/time), so tests can run beats on a manual clock.

#include <cstdint>

namespace pravo {

// a - b, exact below 2^31 - 1 in either direction; larger gaps read as wrapped.
std::int32_t TickCountDiff(std::uint32_t a, std::uint32_t b);
// Whether `due` has been reached at `now`.
bool isTickCountExpired(std::uint32_t now, std::uint32_t due);
std::uint32_t currentTickCount();

// The engine thread's beat: waitForBeat returns one period after the last
// beat, woken at that deadline rather than polling for it; a late beat is
// not caught up (the next one falls a period after it), so beats never bunch.
class CPVPaceMaker {
public:
    explicit CPVPaceMaker(std::uint32_t period_ms);
    void setPace(std::uint32_t period_ms) { period_ = period_ms; }
    void ResetToNow();
    std::int32_t waitForBeat();
    std::uint32_t due() const { return due_; }

private:
    std::uint32_t period_ = 0;
    std::uint32_t due_ = 0;
};

}  // namespace pravo
