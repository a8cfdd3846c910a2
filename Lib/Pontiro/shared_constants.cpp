#include "Lib/Pontiro/shared_constants.h"

#include <cstddef>

namespace pontiro {

namespace {

// A fixed word sequence (xorshift32) for the default tables: any values work
// as long as both ends use the same ones.
template <std::size_t Size>
std::array<uint32_t, Size> fixed_words(uint32_t seed) {
    std::array<uint32_t, Size> words{};
    uint32_t x = seed;
    for (auto& word : words) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        word = x;
    }
    return words;
}

SharedConstants make_defaults() {
    SharedConstants c;
    c.blockTable = fixed_words<32>(0x50B1C0DEu);
    c.blockStart = 0x6A09E667u;
    c.chunkTable = fixed_words<256>(0xF1A5C0DEu);
    c.imageTable = fixed_words<256>(0x1A6E5EEDu);
    c.identityWords = {0xD150, 0xD151, 0xD152, 0xD153};
    c.specialSequence = 0x5A;
    c.specialGroup = 0xC35A;
    c.specialNumber = 0x5AC3;
    c.specialValue = 0x0BADF00Du;
    return c;
}

}  // namespace

const SharedConstants& default_shared_constants() {
    static const SharedConstants defaults = make_defaults();
    return defaults;
}

}  // namespace pontiro
