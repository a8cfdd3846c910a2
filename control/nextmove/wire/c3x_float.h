#pragma once
// Reals in the card's dual-port memory use the DSP's own 32-bit format
// (TMS320C3x): exponent in bits 31-24 (two's complement), sign in bit 23 and
// a 23-bit fraction; 0x80000000 is zero.

#include <cstdint>

namespace nextmove {

uint32_t ieee_to_c3x(float value);
float c3x_to_ieee(uint32_t bits);

}  // namespace nextmove
