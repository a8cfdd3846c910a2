#pragma once
// The adaptive models and the arithmetic coder's interval shared by the LZARI
// encoder and decoder.

#include <cstdint>

namespace pontiro::lzari {

constexpr int N = 4096;
constexpr int F = 60;
constexpr int THRESHOLD = 2;
constexpr int N_CHAR = 256 - THRESHOLD + F;  // 314
constexpr int M = 15;
constexpr uint64_t Q1 = 1u << M, Q2 = 2 * Q1, Q3 = 3 * Q1, Q4 = 4 * Q1;
constexpr uint32_t MAX_CUM = Q1 - 1;

struct Model {
    int charToSym[N_CHAR];
    int symToChar[N_CHAR + 1];
    uint32_t symFreq[N_CHAR + 1];
    uint32_t symCum[N_CHAR + 1];
    uint32_t positionCum[N + 1];

    Model();
    void update(int sym);
    int find_symbol(uint32_t x) const;
    int find_position(uint32_t x) const;
};

// The coder's interval [low, high).
struct Interval {
    uint64_t low = 0;
    uint64_t high = Q4;

    void narrow(uint32_t cumHigh, uint32_t cumLow, uint32_t total) {
        const uint64_t range = high - low;
        high = low + range * cumHigh / total;
        low += range * cumLow / total;
    }
};

}  // namespace pontiro::lzari
