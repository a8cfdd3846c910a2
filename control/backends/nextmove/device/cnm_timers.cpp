// Pulse timers (a status bit set once a delay has passed) and the machine's
// timed inputs.
#include <string>

#include "control/backends/nextmove/device/cnm.h"
#include "control/kernel/core/settings_service.h"
#include "platform/time/clock.h"

namespace nextmove {

// A bit that is already set needs no timer, so the call succeeds without using a slot. A pulse
// still running for the same bit is restarted with the new delay, which keeps one slot per bit;
// otherwise a free slot is taken, and false means there was none.
bool CNM::StartPulse(uint32_t delay_ms, int bit) {
    std::lock_guard image(inputLock_);
    if (status_.Test(bit)) return true;
    Pulse* slot = nullptr;
    for (Pulse& pulse : pulses_) {
        if (pulse.due != 0 && pulse.bit == bit) slot = &pulse;
    }
    if (!slot) {
        for (Pulse& pulse : pulses_) {
            if (pulse.due == 0) slot = &pulse;
        }
    }
    if (!slot) return false;
    slot->bit = bit;
    slot->due = platform::tick_count() + delay_ms;
    if (slot->due == 0) slot->due = 1;  // 0 marks a free slot
    return true;
}

bool CNM::CancelPulse(int bit) {
    std::lock_guard image(inputLock_);
    for (Pulse& pulse : pulses_) {
        if (pulse.due != 0 && pulse.bit == bit) {
            pulse.due = 0;
            return true;
        }
    }
    return false;
}

// A pulse gives up its slot as it sets its bit, so it fires once. Starting it again has no effect
// until the bit has been cleared.
void CNM::FirePulses() {
    std::lock_guard image(inputLock_);
    const uint32_t now = platform::tick_count();
    for (Pulse& pulse : pulses_) {
        if (pulse.due != 0 && now >= pulse.due) {
            pulse.due = 0;
            status_.Set(pulse.bit, true);
        }
    }
}

void CNM::LoadInputTimers() {
    std::lock_guard image(inputLock_);
    inputTimers_ = load_input_timers();
}

}  // namespace nextmove
