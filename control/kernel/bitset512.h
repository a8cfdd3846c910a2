#pragma once
// A set of 512 bits: inputs, outputs, the valid inputs and outputs, and the
// outputs switched off by a reset. Bit n is bit (n mod 32) of word n / 32.

#include <cstdint>

struct BitSet512 {
    uint32_t words[16] = {};

    BitSet512() = default;

    void Clear();
    void Copy(const BitSet512& other) { *this = other; }
    // Numbers outside 0..511 are ignored.
    void Set(int n, bool on);
    bool Test(int n) const;
    bool IsEmpty() const;
    bool Equals(const BitSet512& other) const;
    // this := a xor b / this := a and b.
    void Xor(const BitSet512& a, const BitSet512& b);
    void And(const BitSet512& a, const BitSet512& b);
};
