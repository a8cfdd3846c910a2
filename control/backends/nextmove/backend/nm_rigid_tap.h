#pragma once
// Rigid tapping on the NextMove card: the feed axis is geared to the
// serial spindle's angle, so the thread is cut by turning the spindle to an
// angle rather than by moving Z. Only the serial (XT) spindle can do this.

#include <cstdint>

#include "control/kernel/interp/canned_cycles.h"

namespace nextmove {

// The spindle sync value the card gears the feed axis with.
inline constexpr uint8_t kTapSyncAxis = 2;
// Peck length (spindle revolutions) when the cycle has no Q.
inline constexpr double kNoPeckRevolutions = 100000.0;

// What the cycle keeps of one hole between its steps.
struct TapState {
    int32_t direction = 0;  // spindle direction at the start
    int32_t pecks = 0;      // 0 once the last peck reached the bottom
    bool wasLocked = false;
    double peckRevolutions = kNoPeckRevolutions;
    double pitch = 0;
    double totalRevolutions = 0;
    double retractFactor = 1;
};

// The generator of the tapping cycle, one command per call (the kernel's
// hole-step protocol).
class NmRigidTapper : public RigidTapper {
public:
    int32_t TapStep(CommandBlock* cycle, ExecEngine* engine) override;
    const TapState& State() const { return state_; }

private:
    TapState state_;
};

// The tapper the NextMove back-end plugs into the kernel.
NmRigidTapper& nm_rigid_tapper();

// Pitch of the thread: the feed itself per revolution, else feed / speed.
double nm_tap_pitch(bool per_revolution, double feed, double spindle_speed);

}  // namespace nextmove
