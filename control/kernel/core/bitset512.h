#pragma once
// A set of 512 bits: inputs, outputs, the valid inputs and outputs, and the
// outputs switched off by a reset. Bit n is bit (n mod 32) of word n / 32.
//
// The run thread, the user-interface thread and the position display thread
// all read and switch the machine's inputs and outputs, so every word is
// read and written as a relaxed atomic: a bit switched by one thread is never
// lost by another switching a neighbour, and no read sees a torn word.

#include <cstdint>

struct BitSet512 {
    uint32_t words[16] = {};

    BitSet512() = default;
    BitSet512(const BitSet512& other) { Copy(other); }
    BitSet512& operator=(const BitSet512& other) {
        if (this != &other) Copy(other);
        return *this;
    }

    void Clear();
    void Copy(const BitSet512& other);
    // Numbers outside 0..511 are ignored.
    void Set(int n, bool on);
    bool Test(int n) const;
    bool IsEmpty() const;
    bool Equals(const BitSet512& other) const;
    // this := a xor b / this := a and b.
    void Xor(const BitSet512& a, const BitSet512& b);
    void And(const BitSet512& a, const BitSet512& b);
    // this := this and not mask (the outputs a reset switches off).
    void Remove(const BitSet512& mask);
    // Word w (0..15), read atomically.
    uint32_t Word(int w) const;
};
