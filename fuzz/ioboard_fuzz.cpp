// Bytes on the input/output board's serial line, both ways: requests through
// the simulated board's frame finder, and replies through the broker's
// judgement of what it received. A reply the host accepts must carry a
// matching CRC and the bytes it says it carries.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Lib/Nolvex/board/board_frame.h"
#include "hwsim/ioboard/io_board.h"

namespace {

using namespace nolvex::board;

bool sealed(const uint8_t* bytes, size_t n) {
    const uint16_t crc = Crc16Modbus(bytes, static_cast<uint16_t>(n - 2));
    return bytes[n - 2] == (crc & 0xFF) && bytes[n - 1] == (crc >> 8);
}

void check_reply(const uint8_t* bytes, size_t n) {
    const Reply reply = judge_reply(bytes, n);
    switch (reply.kind) {
    case ReplyKind::None: return;
    case ReplyKind::Data: {
        if (n != kFrameSize || !sealed(bytes, n)) std::abort();
        const uint32_t low = bytes[1] | bytes[2] << 8 | bytes[3] << 16 | uint32_t(bytes[4]) << 24;
        const uint32_t high = bytes[5] | bytes[6] << 8 | bytes[7] << 16 | uint32_t(bytes[8]) << 24;
        if (reply.inputs[0] != low || reply.inputs[1] != high) std::abort();
        return;
    }
    case ReplyKind::Status:
        if (n != kStatusReplySize || !sealed(bytes, n)) std::abort();
        return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hwsim::IoBoard board;
    board.TakeBytes(data, size);
    // Every length the host may have read, from the start of the input.
    for (size_t n = 0; n <= size && n <= kFrameSize + 2; ++n) check_reply(data, n);
    // A request the host builds is one the board takes.
    if (size >= 8) {
        uint64_t outputs = 0;
        for (int k = 0; k < 8; ++k) outputs |= uint64_t(data[k]) << (8 * k);
        const SerialIoFrame request = build_request(outputs);
        hwsim::IoBoard fresh;
        fresh.TakeBytes(request.data(), request.size());
        if (fresh.RequestsTaken() != 1 || fresh.Outputs() != outputs) std::abort();
    }
    return 0;
}
