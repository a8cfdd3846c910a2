#pragma once
// Class 2: the axis items, index = axis 1-6. The configuration and state
// items are served in axis_items.cpp, the commands (home, jog, move, hand
// wheel, noted position) in axis_commands.cpp.

#include <cstdint>

#include "Lib/Nolvex/model/object_model.h"

namespace nolvex {

struct Broker;

int32_t AxisHome(Broker& b, int k);
int32_t AxisJog(Broker& b, int k, int direction);
int32_t AxisJogIncrement(Broker& b, const NCObjectAddress& a, void* data);
int32_t AxisJogStop(Broker& b, int k);
int32_t AxisMove(Broker& b, int k);
int32_t AxisHandWheel(Broker& b, const NCObjectAddress& a, void* data);
int32_t AxisNotedPosition(Broker& b, const NCObjectAddress& a, void* data);

}  // namespace nolvex
