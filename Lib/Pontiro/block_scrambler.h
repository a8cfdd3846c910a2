#pragma once
// Scrambling of motion blocks in the data packet, for controllers whose
// firmware asks for it, and the controller's matching descrambler.
//
// Each block gets three random words in the clear (bytes 24-35); twelve key
// bytes derived from them hide bytes 8-19, bytes 36-39 trade places with
// 74-77, and key bytes 3, 7 and 11 go to bytes 70-72 as a check.

#include <atomic>
#include <cstdint>

#include "Lib/Pontiro/shared_constants.h"

namespace pontiro {

// The pseudo-random source the controller's firmware was written against:
// 15-bit values of the classic linear congruential generator. Connect seeds
// it on the request thread while packing draws from it on the communication
// thread, so its state is atomic.
class RandomSource {
public:
    void seed(uint32_t value) { state_.store(value, std::memory_order_relaxed); }
    uint32_t next15() {
        uint32_t state = state_.load(std::memory_order_relaxed);
        uint32_t next;
        do {
            next = state * 214013u + 2531011u;
        } while (!state_.compare_exchange_weak(state, next, std::memory_order_relaxed));
        return (next >> 16) & 0x7FFF;
    }

private:
    std::atomic<uint32_t> state_{1};
};

// Derives key bytes from random bytes; the chain restarts every 12 bytes.
class KeyChain {
public:
    explicit KeyChain(const SharedConstants& constants) : constants_(constants) {}
    uint8_t next(uint8_t random);

private:
    const SharedConstants& constants_;
    uint32_t state_ = 0;
    uint8_t countdown_ = 0;
};

void scramble_block(uint8_t* block, RandomSource& random, KeyChain& chain);
// Undoes scramble_block in place; false when the check bytes 70-72 do not
// match the key (a block scrambled with other constants, or damaged).
bool descramble_block(uint8_t* block, const SharedConstants& constants);

}  // namespace pontiro
