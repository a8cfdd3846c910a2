#pragma once
// The time a simulated stepper card catches up at a register access.
//
// The card stands for hardware whose driver beat never comes late: a real
// engine runs in the driver's interrupt, does a whole beat's register work
// in microseconds and sees a home switch within a beat of the motor
// reaching it. Here the engine is a thread of the program, which a loaded
// machine may hold off for a long time, between beats and between the
// register accesses of one beat alike (in a run at --speed 50, fifty times
// longer in the machine's time), while the card's motors went on stepping
// at the last rate the engine set: a slow home approach then stops far past
// its switch and the axis is zeroed inside it. A card paced with its driver
// therefore runs only at the read that starts each beat, its input scan, and
// then for at most `longest gap` of the time since the last one: a stalled
// engine stops its card with it, as a stalled machine would, and a beat's
// own accesses see the card stand, as they would in an interrupt.

#include <cstdint>

namespace hwsim::pravo {

class CardClock {
public:
    explicit CardClock(std::uint64_t now_ms) : last_ms_(now_ms) {}

    // Milliseconds the card runs for since the last call (never negative,
    // and never more than the longest gap when paced).
    std::uint64_t take_elapsed(std::uint64_t now_ms) {
        std::uint64_t elapsed = now_ms > last_ms_ ? now_ms - last_ms_ : 0;
        last_ms_ = now_ms;
        if (longest_gap_ms_ > 0 && elapsed > longest_gap_ms_) elapsed = longest_gap_ms_;
        return elapsed;
    }
    // 0: the card catches up any gap (tests that set the clock forward).
    void pace_with_driver(std::uint32_t longest_gap_ms) { longest_gap_ms_ = longest_gap_ms; }
    // Whether an access runs the card: every access of an unpaced card, only
    // the beat's input scan of a paced one.
    bool runs_at(bool beat_scan) const { return longest_gap_ms_ == 0 || beat_scan; }

private:
    std::uint64_t last_ms_;
    std::uint32_t longest_gap_ms_ = 0;
};

// The longest gap of a card fitted to a machine: above the engine's slowest
// beat (200 ms), so an engine on time never loses a step of its card, and
// short enough that a slow home approach (0.5 in/min) overshoots its switch
// by a few thousandths at most.
inline constexpr std::uint32_t kDriverPaceMs = 250;

}  // namespace hwsim::pravo
