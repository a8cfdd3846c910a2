#pragma once
// A fresh simulated new card, opened as a stepper device with its engine.

#include "PravoAPI/newcard/new_pci_stepper.h"
#include "PravoAPI/tests/sim_card_fixture.h"
#include "hwsim/pravocard/new_card.h"

namespace pravo {

using NewCardTest = CardTest<hwsim::pravo::NewStepCard, CNewPCIStepper>;

}  // namespace pravo
