#pragma once
// The render window's WM_TIMER step, in its fixed order.

namespace ko3d {

struct SimWindowContext;

// Counts the tick for every timer message; then, unless the context is
// busy, inactive, the timer is not id 3 or the timed step is off, runs the
// mode's stage, welding on every 5th tick, the demonstration script on the
// other four, and one redraw when any of them changed the scene.
void SimTimerStep(SimWindowContext* context, int timerId);
// Switches the timed step on or off; only timer id 3 has one.
void EnableSimTimer(int timerId, bool on);

}  // namespace ko3d
