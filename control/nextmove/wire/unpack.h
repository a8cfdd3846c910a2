#pragma once
// The packed blocks of firmware images: a 12-byte header (a word that is not
// read, packed length P, unpacked length U) and P bytes of data in which
// 16-bit flag words announce literal bytes (bit 0) or back-references (bit 1)
// of up to 16 bytes from up to 4095 bytes back.

#include <cstdint>
#include <span>
#include <vector>

namespace nextmove {

// Status 0, or 1138 for an unreadable or inconsistent block.
uint16_t unpacked_size(std::span<const uint8_t> block, uint32_t& size);
uint16_t unpack_block(std::span<const uint8_t> block, std::vector<uint8_t>& output);

// The block (header and data) for `data`; used to make firmware images.
std::vector<uint8_t> pack_block(std::span<const uint8_t> data);

}  // namespace nextmove
