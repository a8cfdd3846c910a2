#pragma once
// Closing a broker whose threads and loopback bridge run on a manual clock.

#include "Lib/Nolvex/host/lifecycle.h"
#include "Lib/Nolvex/tests/loopback_controls.h"
#include "platform/time/clock.h"

namespace nolvex::testing {

inline void close_on_manual_clock(platform::ManualClock& clock, LoopbackControls& loopback) {
    // A thread asleep since before the switch waits for time to move.
    clock.drive_from_any_thread();
    clock.set_auto_advance(true);
    clock.advance(10);
    Close();
    Finalize();
    loopback.use_clock(nullptr);
}

}  // namespace nolvex::testing
