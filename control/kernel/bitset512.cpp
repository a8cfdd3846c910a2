/*
 * Membership tests and whole-set logic on sixteen 32-bit words, where single-bit calls check the
 * bit number and whole-set calls go word by word.
 */
#include "control/kernel/bitset512.h"

void BitSet512::Clear() {
    for (auto& word : words) word = 0;
}

void BitSet512::Set(int n, bool on) {
    if (n < 0 || n > 511) return;
    // Bit 37 falls in word 1 under mask 1 << 5; the unsigned 1u keeps the shift to bit 31 well
    // defined.
    const uint32_t bit = 1u << (n % 32);
    if (on) words[n / 32] |= bit;
    else words[n / 32] &= ~bit;
}

bool BitSet512::Test(int n) const {
    if (n < 0 || n > 511) return false;
    return (words[n / 32] >> (n % 32)) & 1u;
}

bool BitSet512::IsEmpty() const {
    for (auto word : words)
        if (word) return false;
    return true;
}

bool BitSet512::Equals(const BitSet512& other) const {
    for (int i = 0; i < 16; ++i)
        if (words[i] != other.words[i]) return false;
    return true;
}

void BitSet512::Xor(const BitSet512& a, const BitSet512& b) {
    for (int i = 0; i < 16; ++i) words[i] = a.words[i] ^ b.words[i];
}

void BitSet512::And(const BitSet512& a, const BitSet512& b) {
    for (int i = 0; i < 16; ++i) words[i] = a.words[i] & b.words[i];
}
