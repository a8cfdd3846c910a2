#include "PravoAPI/engine/pv_timing.h"

#include "platform/time/clock.h"

namespace pravo {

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
        while (TickCountDiff(due_, currentTickCount()) > 0) platform::sleep_ms(1);
    } else {
        due_ = now;  // late: lost time is not caught up
    }
    return 0;
}

}  // namespace pravo
