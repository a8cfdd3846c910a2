#pragma once
// What the hardware back-ends' status reading shares: the StopCode a card's
// fault bits stop the run with, and the positions read from the card.

#include <cstdint>
#include <span>

#include "control/kernel/core/control_context.h"

// A fault bit of the card and the StopCode it stops the run with.
struct HwFaultStop {
    uint32_t bit;
    int stopCode;
};

// The StopCode of the first entry of `order` whose bit is among `faults`
// (0: none is): the order puts what the operator must see first.
int hw_stop_code_for_faults(uint32_t faults, std::span<const HwFaultStop> order);

// Stores the positions read from the card into the axes of `changed`
// (every axis while a run is verified).
void hw_store_positions(ControlContext* ctx, const double values[4], uint8_t changed);
