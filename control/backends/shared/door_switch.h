#pragma once
// The operator's door switch (output 101) of a machine with an automatic
// door, for the back-ends whose device switches the door output itself.

#include "control/tooling/atc_operator.h"

// Opening is refused while the spindle output is on; it then waits, as a
// tool change waits, for the spindle to stop and for air. Closing waits for
// air. False when refused, when a wait failed or the device did not switch.
template <class Device>
bool hw_switch_door(ControlContext* ctx, Device& device, bool open) {
    if (open && (device.OutputOn(0) || !atc_wait_spindle_stop(ctx))) return false;
    return atc_wait_air_pressure(ctx) && device.SetOutput(101, open);
}
