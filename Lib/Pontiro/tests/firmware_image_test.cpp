/*
 * Checks that a packed firmware image unpacks to the same payload and trailing word, and that
 * damaged files are refused with the right result. The cases go through one helper, which unpacks
 * into a buffer of a chosen capacity. Files are made either by the real packer or from a
 * hand-written decoded image, which can break the layout of payload, four-byte word and four-byte
 * marker.
 */
#include "Lib/Pontiro/firmware_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "Lib/Pontiro/chunk_scrambler.h"
#include "Lib/Pontiro/lzari.h"
#include "Lib/Pontiro/wire.h"

namespace pontiro {
namespace {

const SharedConstants& constants() { return default_shared_constants(); }

struct Unpacked {
    int32_t result;
    uint32_t word = 0;
    std::vector<uint8_t> image;
};

// Takes the file by value, so whatever unpacking does to the bytes stays in this copy and a caller
// can use its file again.
Unpacked unpack(std::vector<uint8_t> file, size_t capacity = kImageCapacity) {
    auto image = std::make_unique<uint8_t[]>(capacity);
    Unpacked u{};
    u.result = unpack_firmware_image(file.data(), file.size(), image.get(), capacity, constants(), u.word);
    // Only a positive result is a length to copy; a refusal is negative and would make an invalid
    // range.
    if (u.result > 0) u.image.assign(image.get(), image.get() + u.result);
    return u;
}

// A file whose decoded image is exactly `decoded` (no payload rules applied).
std::vector<uint8_t> file_of_decoded(const std::vector<uint8_t>& decoded) {
    auto stream = LZARI::encode(decoded.data(), decoded.size());
    // Stands in for the packer's scrambling step, so the file decodes only if unpacking reverses
    // this very transform. The marker is added afterwards and stays unscrambled.
    descramble_image(stream.data(), stream.size(), constants());
    stream.insert(stream.end(), kImageMarker, kImageMarker + 4);
    return stream;
}

TEST(FirmwareImageTest, PackedPayloadUnpacksWithItsTrailingWord) {
    std::vector<uint8_t> payload(1000);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
    const auto file = pack_firmware_image(payload.data(), payload.size(), 0x12345678, constants());
    const Unpacked u = unpack(file);
    EXPECT_EQ(u.result, 1000);
    EXPECT_EQ(u.word, 0x12345678u);
    EXPECT_EQ(u.image, payload);
}

TEST(FirmwareImageTest, RefusalsAsTheirResults) {
    const std::vector<uint8_t> marker(kImageMarker, kImageMarker + 4);
    std::vector<uint8_t> payload(300, 0x55);
    auto good = pack_firmware_image(payload.data(), payload.size(), 1, constants());
    auto unmarked = good;
    unmarked.back() ^= 1;
    auto truncated = good;
    // Cuts half the file out from byte 4 on, leaving the first four bytes and the end marker, so
    // that the refusal comes from the decoding and not from the marker check.
    truncated.erase(truncated.begin() + 4, truncated.begin() + 4 + static_cast<long>(truncated.size() / 2));
    // One repeated value packs small, but decodes to 40000 + 4 + 4 = 40008 bytes, more than the
    // 32768 its case allows.
    std::vector<uint8_t> big(40000, 0x11);
    const std::vector<uint8_t> huge = pack_firmware_image(big.data(), big.size(), 0, constants());
    std::vector<uint8_t> shortHeader = {0x01, 0x02};
    descramble_image(shortHeader.data(), shortHeader.size(), constants());
    shortHeader.insert(shortHeader.end(), marker.begin(), marker.end());

    // Eight decoded bytes, word and marker, are the least that is accepted, and they give a
    // payload of 0. The cases with 5 and 7 bytes do end in the marker but have no room for the
    // whole word.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        size_t capacity;
        int32_t result;
    } cases[] = {
        {"empty file", {}, kImageCapacity, kImageUnmarkedFile},
        {"only the marker", marker, kImageCapacity, kImageUnmarkedFile},
        {"no marker at the end", unmarked, kImageCapacity, kImageUnmarkedFile},
        {"decoded image without marker", file_of_decoded({1, 2, 3, 4, 5, 6, 7, 8, 9}), kImageCapacity,
         kImageUnmarkedImage},
        {"5 decoded bytes ending in the marker", file_of_decoded({9, 0xAB, 0xBC, 0xCD, 0xDE}), kImageCapacity,
         kImageUnmarkedImage},
        {"7 decoded bytes ending in the marker", file_of_decoded({1, 2, 3, 0xAB, 0xBC, 0xCD, 0xDE}), kImageCapacity,
         kImageUnmarkedImage},
        {"empty payload", file_of_decoded({0, 0, 0, 0, 0xAB, 0xBC, 0xCD, 0xDE}), kImageCapacity, 0},
        {"code stream cut short", truncated, kImageCapacity, kImageUnmarkedImage},
        {"compressed part shorter than its length", shortHeader, kImageCapacity, kImageUnmarkedImage},
        {"decoded image larger than the buffer", huge, 32768, kImageUnmarkedImage},
    };
    for (const auto& c : cases) EXPECT_EQ(unpack(c.file, c.capacity).result, c.result) << c.name;
}

TEST(FirmwareImageTest, RandomFilesAreRefusedOrDecodedInsideTheBuffers) {
    // The same check as the clang fuzz target, as a bounded run in every build.
    std::mt19937 random(42);
    const std::vector<uint8_t> seed =
        pack_firmware_image(reinterpret_cast<const uint8_t*>("firmware firmware firmware"), 26, 7, constants());
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> file = seed;
        // Even rounds use 0 to 63 random bytes; odd rounds flip bits of a valid file but spare its
        // last four bytes, so the marker still lets it through to the decoder.
        if (round % 2 == 0) {
            file.resize(random() % 64);
            for (auto& b : file) b = static_cast<uint8_t>(random());
        } else {
            for (int flips = 0; flips < 4; ++flips)
                file[random() % (file.size() - 4)] ^= static_cast<uint8_t>(1u << (random() % 8));
        }
        // On even rounds this gets random bytes past the marker check; on odd ones the old marker
        // becomes part of the scrambled data.
        if (round % 3 == 0) file.insert(file.end(), kImageMarker, kImageMarker + 4);
        const Unpacked u = unpack(file, 4096);
        // The word and marker take 8 of the 4096 decoded bytes, so 4088 is the longest payload.
        // Negative refusals pass as well.
        ASSERT_LE(u.result, 4096 - 8);
    }
}

}  // namespace
}  // namespace pontiro
