/*
 * Encodes payloads with LZARI in memory and checks that decoding gives them back, then hands the
 * decoder streams it has to refuse. The random payloads come from a fixed seed, so a failing case
 * repeats exactly. Both tests decode through one helper, which owns the output buffer and hands
 * the result code out by reference.
 */
#include "Lib/Pontiro/lzari.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Lib/Pontiro/wire.h"

namespace pontiro {
namespace {

// The modulo keeps the values below alphabet: 4 gives bytes 0 to 3, 256 leaves the full byte
// range.
std::vector<uint8_t> random_bytes(size_t size, uint32_t seed, int alphabet = 256) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(random() % alphabet);
    return bytes;
}

// A result other than Ok gives back an empty vector, so partly decoded bytes cannot pass for a
// payload.
std::vector<uint8_t> decode_all(const std::vector<uint8_t>& stream, LZARI::Result& result, size_t capacity = 1 << 20) {
    std::vector<uint8_t> out(capacity);
    size_t length = 0;
    result = LZARI::decode(stream.data(), stream.size(), out.data(), out.size(), length);
    out.resize(result == LZARI::Result::Ok ? length : 0);
    return out;
}

TEST(LzariTest, RoundTripsPayloadsOfEveryShape) {
    const std::string text = "G01 X10.0 Y20.0 F300\nG01 X10.0 Y25.0\nG01 X15.0 Y25.0\n";
    const struct {
        const char* name;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x41}},
        {"blanks like the initial ring", std::vector<uint8_t>(5000, ' ')},
        {"repeating text",
         [&] {
             std::vector<uint8_t> v;
             for (int i = 0; i < 300; ++i) v.insert(v.end(), text.begin(), text.end());
             return v;
         }()},
        {"random, few symbols", random_bytes(30000, 1, 4)},
        {"random, all bytes (no matches; model rescaling)", random_bytes(70000, 2)},
    };
    for (const auto& c : cases) {
        const auto stream = LZARI::encode(c.payload.data(), c.payload.size());
        // The stream starts with the payload's length in four little-endian bytes, even for the
        // empty payload.
        EXPECT_EQ(get32(stream.data()), c.payload.size()) << c.name;
        LZARI::Result result;
        EXPECT_EQ(decode_all(stream, result), c.payload) << c.name;
        EXPECT_EQ(result, LZARI::Result::Ok) << c.name;
    }
}

TEST(LzariTest, RefusesStreamsItCannotDecodeWithinItsBuffers) {
    const auto payload = random_bytes(20000, 3, 16);
    auto stream = LZARI::encode(payload.data(), payload.size());
    LZARI::Result result;

    // Three bytes cannot hold the four-byte length.
    decode_all({1, 2, 3}, result);
    EXPECT_EQ(result, LZARI::Result::TooShort);

    // The payload needs 20000 bytes and the buffer has 19999.
    decode_all(stream, result, payload.size() - 1);
    EXPECT_EQ(result, LZARI::Result::TooLarge);

    // The cut keeps the length at the front, so 20000 bytes are still promised and the code runs
    // out first.
    std::vector<uint8_t> cut(stream.begin(), stream.begin() + static_cast<long>(stream.size() / 2));
    decode_all(cut, result);
    EXPECT_EQ(result, LZARI::Result::Truncated);

    std::vector<uint8_t> headerOnly = {0x10, 0x27, 0, 0};  // promises 10000 bytes, has no code
    decode_all(headerOnly, result);
    EXPECT_EQ(result, LZARI::Result::Truncated);
}

}  // namespace
}  // namespace pontiro
