#pragma once
// Where no stepper card is fitted the stepper API's simulated card stands
// in: the machine's settings say which generation it is ([PVConfig]
// "SimulatedCard", "old" or "new") and where its switches sit (each axis'
// stroke, homing direction and steps per unit, and the input map that
// wires the limit and home switches to card inputs).

struct ControlContext;

namespace stepper {

// Fits the simulated machine before the card is connected; leaves cards a
// test or tool placed in the device list alone.
void pv_fit_simulated_card();

}  // namespace stepper
