// DSP reals, packed firmware blocks and object files.
#include <gtest/gtest.h>

#include <cmath>

#include "control/nextmove/wire/c3x_float.h"
#include "control/nextmove/wire/coff.h"
#include "control/nextmove/wire/unpack.h"

namespace nextmove {
namespace {

// Checks the conversions that need no card: DSP reals to and from IEEE, unpacking of firmware
// blocks, and parsing of object files. Known patterns and hand-made faulty inputs are tried first,
// then whole round trips. make_firmware_coff supplies the synthetic firmware for both the packing
// and the parsing test.
TEST(DspReal, KnownPatterns) {
    struct Case {
        float value;
        uint32_t bits;
    };
    const Case cases[] = {
        {0.0f, 0x80000000u},  {1.0f, 0x00000000u}, {-1.0f, 0xFF800000u}, {2.0f, 0x01000000u},
        {-2.0f, 0x00800000u}, {0.5f, 0xFF000000u}, {1.5f, 0x00400000u},  {-1.5f, 0x00C00000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ieee_to_c3x(c.value), c.bits) << c.value;
        EXPECT_EQ(c3x_to_ieee(c.bits), c.value) << std::hex << c.bits;
    }
}

TEST(DspReal, RoundTripsOrdinaryValues) {
    for (float value : {3.14159f, -2.5e-3f, 12345.678f, -0.75f, 1e30f, -1e-30f, -3.0f, 0.1f}) {
        // Compared exactly, so the conversion may not lose a single bit of the fraction.
        EXPECT_EQ(c3x_to_ieee(ieee_to_c3x(value)), value);
    }
}

// Builds a block with its 12-byte header: four zero bytes, the packed length at offset 4 and the
// output length at offset 8, both low byte first. The lengths are given separately from the data
// so that a test can make them disagree.
std::vector<uint8_t> block(uint32_t packed, uint32_t size, std::vector<uint8_t> data) {
    std::vector<uint8_t> out(12, 0);
    for (int i = 0; i < 4; ++i) {
        out[4 + i] = uint8_t(packed >> (8 * i));
        out[8 + i] = uint8_t(size >> (8 * i));
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(Unpack, BlocksAndTheirFaults) {
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        uint16_t status;
        std::vector<uint8_t> output;
    };
    // In the first case one literal 0x41 is written and the back-reference repeats it three times,
    // giving the announced four bytes. The stored case has equal lengths, 3 and 3, and its bytes
    // come out unchanged.
    const Case cases[] = {
        {"literal then back-reference", block(5, 4, {0x02, 0x00, 0x41, 0x02, 0x01}), 0, {0x41, 0x41, 0x41, 0x41}},
        {"reference before the start", block(5, 4, {0x01, 0x00, 0x41, 0x02, 0x01}), 1138, {}},
        {"stored block copied as it is", block(3, 3, {0x02, 0x00, 0xFF}), 0, {0x02, 0x00, 0xFF}},
        {"reference into nothing", block(4, 3, {1, 2, 3, 4}), 1138, {}},
        {"data shorter than announced", block(9, 12, {0x00, 0x00, 0x41}), 1138, {}},
        {"output beyond its length", block(5, 3, {0x02, 0x00, 0x41, 0x02, 0x01}), 1138, {}},
        {"output short of its length", block(3, 8, {0x00, 0x00, 0x41}), 1138, {}},
        {"a length the data cannot make", block(3, 1u << 30, {0x00, 0x00, 0x41}), 1138, {}},
        {"header cut short", {0, 0, 0, 0, 5}, 1138, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        EXPECT_EQ(unpack_block(c.block, out), c.status) << c.what;
        // After a failure, what is left in the output is not part of the contract.
        if (c.status == 0) {
            EXPECT_EQ(out, c.output) << c.what;
        }
    }
}

TEST(Unpack, PackedFirmwareRoundTrips) {
    const auto coff = make_firmware_coff(1208, 0x2000, 900);
    const auto packed = pack_block(coff);
    // Shows that the data was really packed and not merely stored.
    EXPECT_LT(packed.size(), coff.size());
    std::vector<uint8_t> out;
    ASSERT_EQ(unpack_block(packed, out), 0);
    EXPECT_EQ(out, coff);
}

TEST(Coff, SyntheticFirmwareParses) {
    const auto bytes = make_firmware_coff(1216, 0x3000, 10);
    CoffFile file;
    ASSERT_EQ(parse_coff(bytes, file), CoffError::none);
    EXPECT_EQ(file.entry, 0x3000u);
    ASSERT_EQ(file.sections.size(), 1u);  // the second section is not loaded
    EXPECT_EQ(file.sections[0].values[0], kFirmwareSignature);
    // The version follows the signature as the second word of the loaded section.
    EXPECT_EQ(file.sections[0].values[1], 1216u);
    auto cut = bytes;
    // Cuts the file at its end, so the header is still good and only the data runs out.
    cut.resize(cut.size() - 8);
    CoffFile short_file;
    EXPECT_EQ(parse_coff(cut, short_file), CoffError::short_data);
    // The file is still short as well, so this also fixes the order: the header is judged before
    // the data.
    cut[0] = 0x94;
    EXPECT_EQ(parse_coff(cut, short_file), CoffError::header);
}

}  // namespace
}  // namespace nextmove
