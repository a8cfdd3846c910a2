#pragma once
// Handlers of the timer and counter instructions.

#include "Lib/Nolvex/plc/plc_instruction.h"

namespace nolvex::plc {

uint32_t timer(Instruction& in);
uint32_t fixed_timer(Instruction& in);
uint32_t counter(Instruction& in);

}  // namespace nolvex::plc
