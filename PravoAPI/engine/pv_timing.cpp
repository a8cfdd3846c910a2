#include "PravoAPI/engine/pv_timing.h"

#include "platform/time/clock.h"

namespace pravo {

namespace {

// Sleeps until the tick count reaches `due`: one sleep to that deadline
// rather than 1 ms naps, each of which overshoots and so makes the beat late.
void sleepUntilTick(std::uint32_t due) {
    const std::uint64_t now = platform::now_ms();
    const std::int32_t ahead = TickCountDiff(due, static_cast<std::uint32_t>(now));
    if (ahead > 0) platform::sleep_until_ms(now + static_cast<std::uint64_t>(ahead));
}

}  // namespace

std::int32_t TickCountDiff(std::uint32_t a, std::uint32_t b) {
    if (a >= b) {
        const std::uint32_t d = a - b;
        return d <= 0x7FFFFFFEu ? static_cast<std::int32_t>(d) : static_cast<std::int32_t>(d + 1);
    }
    const std::uint32_t d = b - a;
    return d < 0x7FFFFFFFu ? -static_cast<std::int32_t>(d) : static_cast<std::int32_t>(~d);
}

bool isTickCountExpired(std::uint32_t now, std::uint32_t due) {
    if (now >= due) return now - due < 0x7FFFFFFFu;
    return due - now > 0x7FFFFFFFu;
}

std::uint32_t currentTickCount() { return platform::tick_count(); }

CPVPaceMaker::CPVPaceMaker(std::uint32_t period_ms) {
    ResetToNow();
    setPace(period_ms);
}

void CPVPaceMaker::ResetToNow() { due_ = currentTickCount(); }

std::int32_t CPVPaceMaker::waitForBeat() {
    due_ += period_;
    const std::uint32_t now = currentTickCount();
    if (TickCountDiff(now, due_) < 0) {
        sleepUntilTick(due_);
    } else {
        due_ = now;  // late: lost time is not caught up
    }
    return 0;
}

}  // namespace pravo
