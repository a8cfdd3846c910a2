/*
 * Keeps the statistics by which encoder and decoder share out the interval. Symbols stand in order
 * of falling frequency, and symbol i owns the counts from symCum[i] up to but not including
 * symCum[i - 1], so symCum[0] is the total. Symbol counts adapt with each update(), while the
 * position table stays as built.
 */
#include "Lib/Pontiro/lzari_model.h"

namespace pontiro::lzari {

Model::Model() {
    symCum[N_CHAR] = 0;
    for (int sym = N_CHAR; sym >= 1; --sym) {
        const int ch = sym - 1;
        charToSym[ch] = sym;
        symToChar[sym] = ch;
        symFreq[sym] = 1;
        symCum[sym - 1] = symCum[sym] + symFreq[sym];
    }
    symFreq[0] = 0;  // sentinel: differs from symFreq[1]
    symToChar[0] = 0;
    positionCum[N] = 0;
    // Nearer positions weigh more: 49 for the first, 2 for the last.
    for (int i = N; i >= 1; --i) positionCum[i - 1] = positionCum[i] + 10000 / (i + 200);
}

void Model::update(int sym) {
    if (symCum[0] >= MAX_CUM) {
        uint32_t c = 0;
        for (int i = N_CHAR; i > 0; --i) {
            symCum[i] = c;
            // Rounding up keeps each frequency at least 1, so no symbol loses its share.
            c += (symFreq[i] = (symFreq[i] + 1) >> 1);
        }
        symCum[0] = c;
    }
    // Moving to the front of a run of equals keeps the order after the increment: 5,3,3,3 with sym
    // 4 becomes 5,4,3,3.
    int i = sym;
    while (symFreq[i] == symFreq[i - 1]) --i;
    if (i < sym) {
        const int chI = symToChar[i];
        const int chSym = symToChar[sym];
        symToChar[i] = chSym;
        symToChar[sym] = chI;
        charToSym[chI] = sym;
        charToSym[chSym] = i;
    }
    ++symFreq[i];
    while (--i >= 0) ++symCum[i];
}

namespace {

// The first index from 1 to `last` whose cumulative count (descending) is
// not above `x`.
int search_cumulative(const uint32_t* cum, int last, uint32_t x) {
    int i = 1, j = last;
    while (i < j) {
        const int k = (i + j) / 2;
        if (cum[k] > x)
            i = k + 1;
        else
            j = k;
    }
    return i;
}

}  // namespace

int Model::find_symbol(uint32_t x) const { return search_cumulative(symCum, N_CHAR, x); }

int Model::find_position(uint32_t x) const { return search_cumulative(positionCum, N, x) - 1; }

}  // namespace pontiro::lzari
