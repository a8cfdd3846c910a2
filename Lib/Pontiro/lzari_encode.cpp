/*
 * Compresses a buffer into an LZARI stream. Each turn of the loop in LZARI::encode codes the
 * string at r as one literal or one match, then slides the window by as many bytes as were coded.
 * Sliding removes the string at s from the MatchTree before its byte is overwritten and inserts
 * the string at the new r; that insertion is also the search, and leaves its result in
 * matchPosition and matchLength for the next turn. The Encoder turns symbols and positions into
 * bits appended to the output, and finish() must come last to flush them.
 */
#include <memory>

#include "Lib/Pontiro/lzari.h"
#include "Lib/Pontiro/lzari_model.h"
#include "Lib/Pontiro/wire.h"

namespace pontiro {

namespace {

using namespace lzari;

// One past the last ring index. The link arrays have a slot for it, so the parent of an absent
// child can be written without a test.
constexpr int NIL = N;

// The LZSS match finder: binary search trees over the ring, one per first byte.
struct MatchTree {
    // The first F - 1 bytes are repeated after the ring, so F bytes can be compared from any start
    // without wrapping.
    uint8_t text[N + F - 1] = {};
    int lson[N + 1];
    int rson[N + 257];
    int dad[N + 1];
    int matchPosition = 0;
    int matchLength = 0;

    MatchTree() {
        for (int i = N + 1; i <= N + 256; ++i) rson[i] = NIL;
        for (int i = 0; i < N; ++i) dad[i] = NIL;
    }

    // Walks down the tree of the string's first byte, noting the longest match on the way, and
    // hangs r where the walk ends. The root has only a right child, hence the starting cmp of 1.
    // Comparison begins at byte 1 because strings in one tree share byte 0.
    void insert(int r) {
        int cmp = 1;
        const uint8_t* key = &text[r];
        int p = N + 1 + key[0];
        rson[r] = lson[r] = NIL;
        matchLength = 0;
        for (;;) {
            if (cmp >= 0) {
                if (rson[p] != NIL) {
                    p = rson[p];
                } else {
                    rson[p] = r;
                    dad[r] = p;
                    return;
                }
            } else {
                if (lson[p] != NIL) {
                    p = lson[p];
                } else {
                    lson[p] = r;
                    dad[r] = p;
                    return;
                }
            }
            int i;
            for (i = 1; i < F; ++i)
                if ((cmp = key[i] - text[p + i]) != 0) break;
            if (i > THRESHOLD) {
                if (i > matchLength) {
                    matchPosition = (r - p) & (N - 1);
                    if ((matchLength = i) >= F) break;
                } else if (i == matchLength) {
                    const int nearer = (r - p) & (N - 1);
                    // Of equally long matches the nearest wins, as the position model gives short
                    // distances the larger shares.
                    if (nearer < matchPosition) matchPosition = nearer;
                }
            }
        }
        // All F bytes agree, so r takes over p's place and links; p is then marked as out of the
        // tree, and a later remove(p) does nothing.
        dad[r] = dad[p];
        lson[r] = lson[p];
        rson[r] = rson[p];
        dad[lson[p]] = r;
        dad[rson[p]] = r;
        if (rson[dad[p]] == p)
            rson[dad[p]] = r;
        else
            lson[dad[p]] = r;
        dad[p] = NIL;
    }

    void remove(int p) {
        if (dad[p] == NIL) return;
        int q;
        if (rson[p] == NIL) {
            q = lson[p];
        } else if (lson[p] == NIL) {
            q = rson[p];
        } else {
            // With two children, the largest node of the left subtree moves into p's place, which
            // keeps the order.
            q = lson[p];
            if (rson[q] != NIL) {
                do {
                    q = rson[q];
                } while (rson[q] != NIL);
                rson[dad[q]] = lson[q];
                dad[lson[q]] = dad[q];
                lson[q] = lson[p];
                dad[lson[p]] = q;
            }
            rson[q] = rson[p];
            dad[rson[p]] = q;
        }
        dad[q] = dad[p];
        if (rson[dad[p]] == p)
            rson[dad[p]] = q;
        else
            lson[dad[p]] = q;
        dad[p] = NIL;
    }
};

class Encoder {
public:
    explicit Encoder(std::vector<uint8_t>& out) : out_(out) {}

    void symbol(int ch) {
        const int sym = model_.charToSym[ch];
        interval_.narrow(model_.symCum[sym - 1], model_.symCum[sym], model_.symCum[0]);
        renormalise();
        model_.update(sym);
    }

    void position(int pos) {
        interval_.narrow(model_.positionCum[pos], model_.positionCum[pos + 1], model_.positionCum[0]);
        renormalise();
    }

    void finish() {
        // The pending bits and one more select a quarter lying wholly inside the interval. Seven
        // zeros then push out a partly filled byte.
        ++shifts_;
        output(interval_.low < Q1 ? 0 : 1);
        for (int i = 0; i < 7; ++i) put_bit(0);
    }

private:
    void put_bit(int bit) {
        if (bit) buffer_ |= mask_;
        if ((mask_ >>= 1) == 0) {
            out_.push_back(buffer_);
            buffer_ = 0;
            mask_ = 128;
        }
    }

    void output(int bit) {
        put_bit(bit);
        // Bits held back are the opposite of the one that settles them: bit 1 with two pending
        // gives 100.
        for (; shifts_ > 0; --shifts_) put_bit(!bit);
    }

    void renormalise() {
        for (;;) {
            if (interval_.high <= Q2) {
                output(0);
            } else if (interval_.low >= Q2) {
                output(1);
                interval_.low -= Q2;
                interval_.high -= Q2;
            } else if (interval_.low >= Q1 && interval_.high <= Q3) {
                // The interval straddles the middle, so the next bit is still open; it is only
                // counted until a later half decides it.
                ++shifts_;
                interval_.low -= Q1;
                interval_.high -= Q1;
            } else {
                break;
            }
            interval_.low += interval_.low;
            interval_.high += interval_.high;
        }
    }

    std::vector<uint8_t>& out_;
    Model model_;
    Interval interval_;
    int shifts_ = 0;
    uint8_t buffer_ = 0;
    uint8_t mask_ = 128;
};

}  // namespace

std::vector<uint8_t> LZARI::encode(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(4);
    put32(out.data(), static_cast<uint32_t>(size));
    if (size == 0) return out;
    auto tree = std::make_unique<MatchTree>();
    auto encoder = std::make_unique<Encoder>(out);
    size_t next = 0;
    // s is the next slot to overwrite and r the string being coded, F bytes before s around the
    // ring.
    int s = 0, r = N - F;
    for (int i = s; i < r; ++i) tree->text[i] = ' ';
    int len = 0;
    for (; len < F && next < size; ++len) tree->text[r + len] = data[next++];
    // Strings starting in the leading spaces go in first, so input that opens with spaces can
    // match them. r goes last because its insertion must leave the match for the first turn.
    for (int i = 1; i <= F; ++i) tree->insert(r - i);
    tree->insert(r);
    do {
        // Near the end a match can run into old bytes beyond the remaining len.
        if (tree->matchLength > len) tree->matchLength = len;
        if (tree->matchLength <= THRESHOLD) {
            tree->matchLength = 1;
            encoder->symbol(tree->text[r]);
        } else {
            // Length 3 becomes symbol 256 and length 60 becomes 313.
            encoder->symbol(255 - THRESHOLD + tree->matchLength);
            encoder->position(tree->matchPosition - 1);
        }
        // Copied because insert() overwrites matchLength while the window slides.
        const int lastMatchLength = tree->matchLength;
        int i = 0;
        for (; i < lastMatchLength && next < size; ++i) {
            const uint8_t c = data[next++];
            tree->remove(s);
            tree->text[s] = c;
            if (s < F - 1) tree->text[s + N] = c;
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            tree->insert(r);
        }
        // With the input used up, the window slides on without new bytes and len shrinks to 0,
        // which ends the outer loop.
        while (i++ < lastMatchLength) {
            tree->remove(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len) tree->insert(r);
        }
    } while (len > 0);
    encoder->finish();
    return out;
}

}  // namespace pontiro
