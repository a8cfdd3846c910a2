#pragma once
// The firmware image's two byte scramblers: the chained one that hides each
// chunk on the wire, and the positional one of the image file.

#include <cstddef>
#include <cstdint>

#include "Lib/Pontiro/shared_constants.h"

namespace pontiro {

// Scrambles `size` bytes in place from `state`; returns the state after the
// last byte, which the next chunk starts from.
uint32_t scramble_chunk(uint8_t* data, size_t size, uint32_t state, const SharedConstants& constants);
// The controller's inverse: same key stream, chained on the scrambled bytes.
uint32_t descramble_chunk(uint8_t* data, size_t size, uint32_t state, const SharedConstants& constants);

// XORs byte k of the `size` bytes before an image file's marker with entry
// (size + k) mod 256 of the image table; its own inverse.
void descramble_image(uint8_t* data, size_t size, const SharedConstants& constants);

}  // namespace pontiro
