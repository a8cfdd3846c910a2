/*
 * Turns an LZARI stream back into bytes. Once the length is accepted, LZARI::decode asks the
 * Decoder for one symbol at a time and, when the symbol stands for a match, for a position as
 * well. Each decoded byte goes both to the output and to the ring from which later matches copy.
 * No table travels in the stream, so the Decoder has to narrow, renormalise and update its Model
 * in the same order as the encoder, or what follows the first difference decodes wrongly.
 */
#include <memory>

#include "Lib/Pontiro/lzari.h"
#include "Lib/Pontiro/lzari_model.h"
#include "Lib/Pontiro/wire.h"

namespace pontiro {

namespace {

using namespace lzari;

// Bits from memory; past the end they read as 0, and the reader counts them
// so that a stream which ran out can be told from one that merely needs the
// decoder's look-ahead.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int bit() {
        if (byte_ >= size_) {
            ++overrun_;
            return 0;
        }
        const int b = (data_[byte_] >> (7 - bitInByte_)) & 1;
        if (++bitInByte_ == 8) {
            bitInByte_ = 0;
            ++byte_;
        }
        return b;
    }
    // The decoder looks M + 2 bits ahead; needing more than that past the
    // end means the code itself has ended.
    bool ran_out() const { return overrun_ > M + 2; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t byte_ = 0;
    int bitInByte_ = 0;
    size_t overrun_ = 0;
};

class Decoder {
public:
    Decoder(const uint8_t* code, size_t size) : bits_(code, size) {
        // The interval starts as [0, Q4) and Q4 is 2^17, so M + 2 = 17 bits bring value_ to the
        // same scale.
        for (int i = 0; i < M + 2; ++i) value_ = 2 * value_ + bits_.bit();
    }

    int symbol() {
        const uint64_t range = interval_.high - interval_.low;
        const uint32_t total = model_.symCum[0];
        // Scales value_ to a count below total; the symbol whose share of symCum holds that count
        // is the one sent. On a fresh model (total 314) value_ 0 gives count 0 and so symbol 314.
        const int sym = model_.find_symbol(static_cast<uint32_t>(((value_ - interval_.low + 1) * total - 1) / range));
        interval_.narrow(model_.symCum[sym - 1], model_.symCum[sym], total);
        renormalise();
        // Read before update(), which may swap the symbol to another place.
        const int ch = model_.symToChar[sym];
        model_.update(sym);
        return ch;
    }

    int position() {
        const uint64_t range = interval_.high - interval_.low;
        const uint32_t total = model_.positionCum[0];
        const int pos = model_.find_position(static_cast<uint32_t>(((value_ - interval_.low + 1) * total - 1) / range));
        interval_.narrow(model_.positionCum[pos], model_.positionCum[pos + 1], total);
        renormalise();
        return pos;
    }

    bool ran_out() const { return bits_.ran_out(); }

private:
    void renormalise() {
        for (;;) {
            if (interval_.low >= Q2) {
                value_ -= Q2;
                interval_.low -= Q2;
                interval_.high -= Q2;
            } else if (interval_.low >= Q1 && interval_.high <= Q3) {
                value_ -= Q1;
                interval_.low -= Q1;
                interval_.high -= Q1;
            } else if (interval_.high > Q2) {
                // Here high - low is greater than Q1 and so above MAX_CUM, which leaves every
                // symbol a share that is not empty.
                break;
            }
            interval_.low += interval_.low;
            interval_.high += interval_.high;
            value_ = 2 * value_ + bits_.bit();
        }
    }

    BitReader bits_;
    Model model_;
    Interval interval_;
    uint64_t value_ = 0;
};

}  // namespace

LZARI::Result LZARI::decode(const uint8_t* input, size_t size, uint8_t* out, size_t capacity, size_t& length) {
    if (size < 4) return Result::TooShort;
    const uint32_t total = get32(input);
    if (total > capacity) return Result::TooLarge;
    length = 0;
    if (total == 0) return Result::Ok;
    auto decoder = std::make_unique<Decoder>(input + 4, size - 4);
    uint8_t ring[N] = {};  // the published coder's buffer starts zeroed
    // Matches may reach back before the first byte, so this fill must equal the encoder's.
    for (int i = 0; i < N - F; ++i) ring[i] = ' ';
    int r = N - F;
    size_t count = 0;
    auto emit = [&](uint8_t c) {
        out[count++] = c;
        ring[r] = c;
        r = (r + 1) & (N - 1);
    };
    while (count < total) {
        const int c = decoder->symbol();
        if (c < 256) {
            emit(static_cast<uint8_t>(c));
        } else {
            // Position 0 is the byte written last; the mask wraps a negative index.
            const int from = (r - decoder->position() - 1) & (N - 1);
            const int matchLength = c - 255 + THRESHOLD;
            // The copy may read bytes emitted earlier in this same loop, so a match longer than
            // its distance repeats them.
            for (int k = 0; k < matchLength && count < total; ++k) emit(ring[(from + k) & (N - 1)]);
        }
        if (decoder->ran_out()) return Result::Truncated;
    }
    length = count;
    return Result::Ok;
}

}  // namespace pontiro
