#pragma once
// The controller link's packets as this library and the controller agree on
// them: sizes, offsets, command numbers, ports and little-endian access.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/bytes/little_endian.h"

namespace pontiro {

constexpr size_t kCommandPacketSize = 10;
constexpr size_t kCommandReplySize = 6;
constexpr size_t kBlockSize = 80;
constexpr int kMaxBlocksPerPacket = 18;
constexpr int kFewBlocksPerPacket = 11;
constexpr size_t kDataHeaderSize = 4;
constexpr size_t kDataPacketCapacity = kDataHeaderSize + kMaxBlocksPerPacket * kBlockSize;  // 1444
constexpr size_t kStatusSize = 128;
constexpr size_t kDataReplySize = 4 + kStatusSize;  // 132
constexpr size_t kChunkCapacity = 876;
constexpr size_t kFirmwarePacketSize = 8 + kChunkCapacity;  // 884
constexpr int kRingEntries = 219;
constexpr size_t kRingEntrySize = 816;

enum Command : uint8_t {
    kCommandPing = 0,  // also the identity probe
    kCommandConnect = 1,
    kCommandRead = 2,
    kCommandWrite = 3,
    kCommandSpecial = 4,
};

// Offsets in the command packet and its reply.
constexpr size_t kPacketCommand = 0, kPacketSequence = 1, kPacketGroup = 2, kPacketNumber = 4, kPacketValue = 6;
constexpr size_t kReplyToggle = 0, kReplyEcho = 1, kReplyValue = 2;

// The ping and the identity probe: their fixed sequence bytes and operands.
constexpr uint8_t kPingSequence = 0xA5;
constexpr uint16_t kPingOperand = 0xAA55;
constexpr uint32_t kPingValue = 0xAA55AA55;
constexpr uint8_t kProbeSequence = 0x78;
constexpr uint16_t kProbeOperand = 0x7788;
constexpr uint32_t kProbeValue = 0x77887788;

// Registers of group 0 the bridge reads itself at connect, and the identity
// registers of group 255.
constexpr uint32_t kRegisterFirmware = 60;
constexpr uint32_t kRegisterKeepBlocks = 61;
constexpr uint32_t kIdentityGroup = 255;
constexpr uint32_t kIdentityRegisters[4] = {0, 1, 2, 16};

// Firmware numbers whose controllers take blocks unscrambled.
constexpr uint32_t kPlainBlocksFirst = 20070001, kPlainBlocksLast = 20071230;

// The image file's and the decoded image's end marker: AB BC CD DE.
constexpr uint8_t kImageMarker[4] = {0xAB, 0xBC, 0xCD, 0xDE};
constexpr size_t kImageCapacity = 8u << 20;  // 8 MiB

constexpr uint16_t command_port(uint8_t a, uint8_t b) { return static_cast<uint16_t>(2490 + 100 * a + b); }
constexpr uint16_t data_port(uint8_t a, uint8_t b) { return static_cast<uint16_t>(5010 - 100 * a - b); }

// The controller's packets are little-endian.
inline uint16_t get16(const uint8_t* p) { return platform::load_le16(p); }
inline uint32_t get32(const uint8_t* p) { return platform::load_le32(p); }
inline void put16(uint8_t* p, uint16_t v) { platform::store_le16(p, v); }
inline void put32(uint8_t* p, uint32_t v) { platform::store_le32(p, v); }

}  // namespace pontiro
