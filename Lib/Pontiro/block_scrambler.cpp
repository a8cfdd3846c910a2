/*
 * Hides part of a motion block under a key derived from random bytes that travel in the block
 * itself, and reverses this given the same constants. Both directions share the key derivation,
 * the XOR and the word swap, the last two being their own inverse.
 */
#include "Lib/Pontiro/block_scrambler.h"

#include <algorithm>

#include "Lib/Pontiro/wire.h"

namespace pontiro {

namespace {

constexpr size_t kRandomAt = 24, kRandomBytes = 12, kHiddenAt = 8, kSwapA = 36, kSwapB = 74, kCheckAt = 70;

void derive_key(const uint8_t* random, KeyChain& chain, uint8_t* key) {
    for (size_t i = 0; i < kRandomBytes; ++i) key[i] = chain.next(random[i]);
}

void swap_words(uint8_t* block) { std::swap_ranges(block + kSwapA, block + kSwapA + 4, block + kSwapB); }

}  // namespace

uint8_t KeyChain::next(uint8_t h) {
    if (countdown_ == 0) {
        countdown_ = 12;
        state_ = constants_.blockStart;
    }
    const uint8_t notH = static_cast<uint8_t>(~h);
    const auto& t = constants_.blockTable;
    // The two shifts add up to 8: h = 35 takes entry 3 shifted right by 5 and entry 28 shifted
    // left by 3.
    state_ ^= (t[h % 32] >> ((notH % 8) + 1)) | (t[notH % 32] << (h % 8));
    --countdown_;
    return static_cast<uint8_t>(state_);
}

void scramble_block(uint8_t* block, RandomSource& random, KeyChain& chain) {
    for (int word = 0; word < 3; ++word) {
        uint32_t high = random.next15();
        uint32_t low = random.next15();
        put32(block + kRandomAt + 4 * word, (high << 16) | low);
    }
    uint8_t key[kRandomBytes];
    derive_key(block + kRandomAt, chain, key);
    for (size_t i = 0; i < kRandomBytes; ++i) block[kHiddenAt + i] ^= key[i];
    swap_words(block);
    block[kCheckAt] = key[3];
    block[kCheckAt + 1] = key[7];
    block[kCheckAt + 2] = key[11];
}

bool descramble_block(uint8_t* block, const SharedConstants& constants) {
    // A fresh chain matches the sender's because a block draws exactly 12 bytes, one full
    // countdown.
    KeyChain chain(constants);
    uint8_t key[kRandomBytes];
    derive_key(block + kRandomAt, chain, key);
    if (block[kCheckAt] != key[3] || block[kCheckAt + 1] != key[7] || block[kCheckAt + 2] != key[11]) return false;
    for (size_t i = 0; i < kRandomBytes; ++i) block[kHiddenAt + i] ^= key[i];
    swap_words(block);
    return true;
}

}  // namespace pontiro
