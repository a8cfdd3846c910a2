#pragma once
// The serial input/output board's frames: an 11-byte request carrying the
// output word, an 11-byte data reply carrying the input word or a 4-byte
// status reply, each closed by CRC-16/MODBUS low byte first.

#include <array>
#include <cstddef>
#include <cstdint>

namespace nolvex::board {

constexpr std::size_t kFrameSize = 11;
constexpr std::size_t kStatusReplySize = 4;
constexpr uint8_t kRequestLead = 1;

using SerialIoFrame = std::array<uint8_t, kFrameSize>;

// CRC-16/MODBUS of `length` bytes (0xFFFF for none).
uint16_t Crc16Modbus(const uint8_t* data, uint16_t length);
// Appends the CRC of the bytes before it, low byte first, at `at`.
void seal_frame(uint8_t* frame, std::size_t at);

// The request for an output word (little-endian in bytes 1-8).
SerialIoFrame build_request(uint64_t outputs);

enum class ReplyKind { None, Data, Status };
struct Reply {
    ReplyKind kind = ReplyKind::None;
    uint32_t inputs[2] = {0, 0};  // word 0 = bytes 1-4, word 1 = bytes 5-8
    int status = 0;
};
// What `n` received bytes say: a data reply (11 bytes) or a status reply
// (4 bytes) with a matching CRC; anything else is no reply.
Reply judge_reply(const uint8_t* bytes, std::size_t n);

}  // namespace nolvex::board
