/*
 * Set operations built on relaxed atomic access to single words. Nothing ties the sixteen words
 * together, so a whole-set read during a concurrent write may combine old and new words.
 */
#include "control/kernel/core/bitset512.h"

#include <atomic>

namespace {

uint32_t load(const uint32_t& word) {
    // The atomic reference needs a non-const object; the cast is harmless because the word is just
    // loaded.
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(word)).load(std::memory_order_relaxed);
}

void store(uint32_t& word, uint32_t value) { std::atomic_ref<uint32_t>(word).store(value, std::memory_order_relaxed); }

}  // namespace

void BitSet512::Clear() {
    for (auto& word : words) store(word, 0);
}

void BitSet512::Copy(const BitSet512& other) {
    for (int i = 0; i < 16; ++i) store(words[i], load(other.words[i]));
}

void BitSet512::Set(int n, bool on) {
    if (n < 0 || n > 511) return;
    const uint32_t bit = 1u << (n % 32);
    // One read-modify-write step, so a neighbouring bit that another thread switches in the same
    // word survives.
    std::atomic_ref<uint32_t> word(words[n / 32]);
    if (on)
        word.fetch_or(bit, std::memory_order_relaxed);
    else
        word.fetch_and(~bit, std::memory_order_relaxed);
}

bool BitSet512::Test(int n) const {
    if (n < 0 || n > 511) return false;
    return (load(words[n / 32]) >> (n % 32)) & 1u;
}

bool BitSet512::IsEmpty() const {
    for (const auto& word : words)
        if (load(word)) return false;
    return true;
}

bool BitSet512::Equals(const BitSet512& other) const {
    for (int i = 0; i < 16; ++i)
        if (load(words[i]) != load(other.words[i])) return false;
    return true;
}

void BitSet512::Xor(const BitSet512& a, const BitSet512& b) {
    for (int i = 0; i < 16; ++i) store(words[i], load(a.words[i]) ^ load(b.words[i]));
}

void BitSet512::And(const BitSet512& a, const BitSet512& b) {
    for (int i = 0; i < 16; ++i) store(words[i], load(a.words[i]) & load(b.words[i]));
}

void BitSet512::Remove(const BitSet512& mask) {
    // Clearing through fetch_and keeps a bit outside the mask that another thread sets meanwhile.
    for (int i = 0; i < 16; ++i)
        std::atomic_ref<uint32_t>(words[i]).fetch_and(~load(mask.words[i]), std::memory_order_relaxed);
}

// A word number outside 0..15 reads as 0.
uint32_t BitSet512::Word(int w) const { return w >= 0 && w < 16 ? load(words[w]) : 0; }
