#pragma once
// Why a jog moves nothing. A jog key or arrow that is refused must say so:
// an axis on its limit switch, or (soft limits on, machine homed) standing
// at its soft limit in the direction asked. Empty when some axis moves.

#include <cstdint>
#include <string>

struct ControlContext;

// `asked`: the axes of the jog position; `left`: those that remain once
// tripped limits are filtered out; `negative`: the direction bits.
std::string jog_refusal_reason(const ControlContext* ctx, uint8_t asked, uint8_t left, uint8_t negative);
