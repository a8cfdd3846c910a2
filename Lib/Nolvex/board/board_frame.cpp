/*
 * Builds and checks the board's frames with a table-driven CRC. build_request lays out the output
 * word and closes it through seal_frame; judge_reply tests length and CRC before it looks at the
 * contents, and tells the kind of reply by length alone.
 */
#include "Lib/Nolvex/board/board_frame.h"

namespace nolvex::board {

namespace {

// The Modbus table: the reflected polynomial 0x8005 run over each byte value.
constexpr std::array<uint16_t, 256> make_table() {
    std::array<uint16_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
        uint16_t crc = static_cast<uint16_t>(value);
        // 0xA001 is 0x8005 with its bits reversed, because the low bit leaves first. Byte value 1
        // ends as 0xC0C1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        table[value] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = make_table();

uint32_t word_at(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}  // namespace

uint16_t Crc16Modbus(const uint8_t* data, uint16_t length) {
    uint16_t crc = 0xFFFF;
    for (uint16_t i = 0; i < length; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ data[i]) & 0xFF]);
    return crc;
}

// Needs room for two bytes from `at`: a request has its CRC over bytes 0-8 in bytes 9 and 10.
void seal_frame(uint8_t* frame, std::size_t at) {
    const uint16_t crc = Crc16Modbus(frame, static_cast<uint16_t>(at));
    frame[at] = static_cast<uint8_t>(crc & 0xFF);
    frame[at + 1] = static_cast<uint8_t>(crc >> 8);
}

SerialIoFrame build_request(uint64_t outputs) {
    SerialIoFrame frame{};
    frame[0] = kRequestLead;
    for (int k = 0; k < 8; ++k) frame[1 + k] = static_cast<uint8_t>(outputs >> (8 * k));
    seal_frame(frame.data(), kFrameSize - 2);
    return frame;
}

Reply judge_reply(const uint8_t* bytes, std::size_t n) {
    Reply reply;
    // Below 3 bytes nothing stands before the CRC, and for 0 or 1 the n - 2 would wrap.
    if (n < 3 || n > kFrameSize) return reply;
    const uint16_t crc = Crc16Modbus(bytes, static_cast<uint16_t>(n - 2));
    if (bytes[n - 2] != (crc & 0xFF) || bytes[n - 1] != (crc >> 8)) return reply;
    if (n == kStatusReplySize) {
        reply.kind = ReplyKind::Status;
        reply.status = bytes[1];
    } else if (n == kFrameSize) {
        reply.kind = ReplyKind::Data;
        reply.inputs[0] = word_at(bytes + 1);
        reply.inputs[1] = word_at(bytes + 5);
    }
    return reply;
}

}  // namespace nolvex::board
