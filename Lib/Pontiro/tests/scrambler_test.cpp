/*
 * Checks both scramblers by scrambling known bytes and undoing it with the shared constants. An
 * 80-byte block is descrambled from its own contents and the constants, without the random source
 * or key chain that scrambled it. Chunks depend on each other instead: each call returns a state
 * that the next call must be given, in the same order on both sides.
 */
#include "Lib/Pontiro/block_scrambler.h"
#include "Lib/Pontiro/chunk_scrambler.h"

#include <gtest/gtest.h>

#include <array>

#include "Lib/Pontiro/wire.h"

namespace pontiro {
namespace {

// Bytes run from 1 to 80, all different, so a byte that moved shows where it came from.
std::array<uint8_t, 80> numbered_block() {
    std::array<uint8_t, 80> block{};
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i + 1);
    return block;
}

TEST(BlockScramblerTest, ScramblesOnlyItsBytesAndTheControllerUndoesIt) {
    const SharedConstants& constants = default_shared_constants();
    RandomSource random;
    random.seed(1234);
    KeyChain chain(constants);
    const auto original = numbered_block();
    for (int round = 0; round < 3; ++round) {  // the chain restarts with each block
        auto block = original;
        scramble_block(block.data(), random, chain);
        for (size_t i : {0, 7, 20, 23, 40, 55, 69, 73, 78, 79}) EXPECT_EQ(block[i], original[i]) << "byte " << i;
        EXPECT_NE(std::vector(block.begin() + 8, block.begin() + 20),
                  std::vector(original.begin() + 8, original.begin() + 20));
        // Original bytes 74 to 77, here the values 75 to 78, appear at 36 to 39. Descrambling must
        // bring the old 36 to 39 back; bytes 24 to 35 and 70 to 72 are not compared afterwards.
        EXPECT_TRUE(std::equal(block.begin() + 36, block.begin() + 40, original.begin() + 74));
        ASSERT_TRUE(descramble_block(block.data(), constants));
        EXPECT_TRUE(std::equal(block.begin(), block.begin() + 24, original.begin()));
        EXPECT_TRUE(std::equal(block.begin() + 36, block.begin() + 70, original.begin() + 36));
        EXPECT_TRUE(std::equal(block.begin() + 73, block.end(), original.begin() + 73));
    }
}

TEST(BlockScramblerTest, OtherConstantsFailTheCheckBytes) {
    RandomSource random;
    KeyChain chain(default_shared_constants());
    auto block = numbered_block();
    scramble_block(block.data(), random, chain);
    SharedConstants other = default_shared_constants();
    // Flips the lowest bit in each of the four bytes.
    other.blockStart ^= 0x01010101;
    EXPECT_FALSE(descramble_block(block.data(), other));
}

TEST(ChunkScramblerTest, ChainedStateCarriesFromChunkToChunk) {
    const SharedConstants& constants = default_shared_constants();
    std::vector<uint8_t> data(2000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 251);
    auto wire = data;
    // The first chunk starts from state 0 and the second, 1124 bytes long, from the state the
    // first returned.
    const uint32_t middle = scramble_chunk(wire.data(), 876, 0, constants);
    const uint32_t end = scramble_chunk(wire.data() + 876, wire.size() - 876, middle, constants);
    EXPECT_NE(wire, data);
    auto back = wire;
    EXPECT_EQ(descramble_chunk(back.data(), 876, 0, constants), middle);
    EXPECT_EQ(descramble_chunk(back.data() + 876, back.size() - 876, middle, constants), end);
    EXPECT_EQ(back, data);
}

}  // namespace
}  // namespace pontiro
