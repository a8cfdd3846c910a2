#pragma once
// The simulated machine behind the first stepper card: which card
// generation it has and where its switches sit on each motor. A machine
// folder describes it (the control fits it before it connects); a program
// or test that placed its own cards keeps them.

#include <cstdint>
#include <vector>

namespace hwsim::pravo {

// One switch on a motor: raw card input `input` (0-63) is active while the
// motor stands at or beyond `at` steps (above when `above`, else below).
struct SimSwitch {
    int motor = 0;
    std::int64_t at = 0;
    bool above = true;
    int input = 0;
};

// One motor's travel. Power-up leaves the motor `standoff` steps inside its
// home end; the far end lies `stroke` steps past the home end's switch edge
// plus `overtravel`. The input numbers (raw card inputs, -1 for none) are
// those the machine's input map gives the switches.
struct SimMotorTravel {
    int motor = 0;
    std::int64_t stroke = 0;
    std::int64_t standoff = 0;
    std::int64_t overtravel = 0;
    bool homeTowardSmaller = false;  // in motor steps
    int homeEndInput = -1;           // the limit switch at the home end
    int farEndInput = -1;            // the limit switch at the far end
    int homeSwitchInput = -1;        // a separate home switch at the home end
};

struct SimMachine {
    bool newCard = false;
    std::vector<SimMotorTravel> motors;
};

// The switches a machine's travel puts on its motors.
std::vector<SimSwitch> sim_switches(const SimMachine& machine);

// Replaces the device list's card by a fresh one of the machine's
// generation with its switches, when the list still holds the card it
// started with (nothing set its own cards and nothing was fitted since).
// The environment's PRAVO_SIM_CARD ("new" or "old") overrides the
// generation. The fitted card is paced with its driver (CardClock).
// Returns whether it fitted the card.
bool fit_simulated_machine(const SimMachine& machine);

}  // namespace hwsim::pravo
