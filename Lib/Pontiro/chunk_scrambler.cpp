/*
 * Hides bytes by XOR with table keys. The two chunk functions step through the same state, fed by
 * each scrambled byte, so both ends must handle the same bytes in the same order; the image
 * function keeps no state.
 */
#include "Lib/Pontiro/chunk_scrambler.h"

namespace pontiro {

namespace {

// The position selects which eight bits of the entry form the key: byte 20 gives 20 % 16 = 4, so
// bits 4 to 11.
uint8_t chunk_key(uint32_t state, size_t i, const SharedConstants& constants) {
    return static_cast<uint8_t>(constants.chunkTable[state % 256] >> (i % 16));
}

uint32_t chain(uint32_t state, uint8_t scrambled, const SharedConstants& constants) {
    return ((state << 8) | scrambled) ^ constants.chunkTable[state >> 24];
}

}  // namespace

uint32_t scramble_chunk(uint8_t* data, size_t size, uint32_t state, const SharedConstants& constants) {
    for (size_t i = 0; i < size; ++i) {
        data[i] ^= chunk_key(state, i, constants);
        state = chain(state, data[i], constants);
    }
    return state;
}

uint32_t descramble_chunk(uint8_t* data, size_t size, uint32_t state, const SharedConstants& constants) {
    for (size_t i = 0; i < size; ++i) {
        // Kept before the XOR overwrites it, because the chain runs on the scrambled byte.
        const uint8_t scrambled = data[i];
        data[i] ^= chunk_key(state, i, constants);
        state = chain(state, scrambled, constants);
    }
    return state;
}

void descramble_image(uint8_t* data, size_t size, const SharedConstants& constants) {
    for (size_t k = 0; k < size; ++k) data[k] ^= static_cast<uint8_t>(constants.imageTable[(size + k) % 256]);
}

}  // namespace pontiro
