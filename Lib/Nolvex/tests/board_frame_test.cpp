// The board's frames byte for byte, the judgement of every reply kind, and
// how the words meet the PLC images and overlays.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Lib/Nolvex/board/board_frame.h"
#include "Lib/Nolvex/board/board_image.h"
#include "Lib/Nolvex/image/plc_memory.h"

namespace {

using nolvex::board::build_request;
using nolvex::board::Crc16Modbus;
using nolvex::board::judge_reply;
using nolvex::board::ReplyKind;
using Bytes = std::vector<uint8_t>;

// Checks the board's framing from the checksum up, then how the payload maps to PLC bytes.
// sealed() appends two bytes and lets seal_frame fill in the CRC, and the tests use it both for
// expected requests and for simulated replies. Because it relies on the code under test, the CRC
// and the all-off request are also compared with literal bytes.
Bytes sealed(Bytes body) {
    body.resize(body.size() + 2);
    nolvex::board::seal_frame(body.data(), body.size() - 2);
    return body;
}

TEST(BoardFrame, CrcIsModbusLowByteFirst) {
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Crc16Modbus(check, 9), 0x4B37);
    // With no bytes to process, the CRC keeps its starting value.
    EXPECT_EQ(Crc16Modbus(check, 0), 0xFFFF);
    const Bytes frame = sealed({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A});
    EXPECT_EQ(frame[6], 0xC5);  // a well-known Modbus request: CRC 0xCDC5
    EXPECT_EQ(frame[7], 0xCD);
}

TEST(BoardFrame, RequestsCarryTheOutputWordLittleEndian) {
    const auto off = build_request(0);
    EXPECT_EQ(Bytes(off.begin(), off.end()), (Bytes{0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x07, 0x60}));
    // The low six bytes carry outputs, lowest first; the top two stay zero but are still sent.
    const auto on = build_request(0x0000'6655'4433'2211ULL);
    const Bytes body(on.begin(), on.begin() + 9);
    EXPECT_EQ(body, (Bytes{0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x00, 0x00}));
    EXPECT_EQ(Bytes(on.begin(), on.end()), sealed(body));
}

TEST(BoardFrame, JudgesEveryReplyKind) {
    const Bytes data = sealed({0xFE, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
    Bytes badCrc = data;
    // Length and payload stay valid, so only the CRC check can reject this frame.
    badCrc[10] ^= 0x01;
    struct Case {
        const char* what;
        Bytes bytes;
        ReplyKind kind;
        int status;
    };
    // The odd lengths carry correct CRCs, so they must be refused for their length. Two 0xFF bytes
    // are even the valid CRC of an empty body.
    const Case cases[] = {
        {"data reply, any lead byte", data, ReplyKind::Data, 0},
        {"status reply", sealed({0x00, 0x2A}), ReplyKind::Status, 0x2A},
        {"bad CRC", badCrc, ReplyKind::None, 0},
        {"three bytes", sealed({0x01}), ReplyKind::None, 0},
        {"five bytes", sealed({1, 2, 3}), ReplyKind::None, 0},
        {"ten bytes", sealed({1, 2, 3, 4, 5, 6, 7, 8}), ReplyKind::None, 0},
        {"two bytes", Bytes{0xFF, 0xFF}, ReplyKind::None, 0},
        {"nothing", Bytes{}, ReplyKind::None, 0},
    };
    for (const Case& c : cases) {
        const auto reply = judge_reply(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(reply.kind, c.kind) << c.what;
        EXPECT_EQ(reply.status, c.status) << c.what;
    }
    const auto reply = judge_reply(data.data(), data.size());
    EXPECT_EQ(reply.inputs[0], 0x44332211u);
    EXPECT_EQ(reply.inputs[1], 0x88776655u);
}

TEST(BoardImage, OutputsAndInputsMeetTheirOverlays) {
    auto plc = std::make_unique<nolvex::PlcMemory>();
    auto& d = plc->data;
    for (int i = 0; i < 128; ++i) d.outputs[i] = 0xFF;  // beyond bytes 10-15 nothing reaches the board
    d.outputs[10] = 0x01;
    d.outputs[11] = 0x00;
    d.outputs[12] = 0x00;
    d.outputs[13] = 0x00;
    d.outputs[14] = 0x00;
    d.outputs[15] = 0x80;
    d.forcedOutputs[12] = 0x04;
    d.forcedOutputs[16] = 0xFF;
    // Byte 10 is the lowest of the word. Forced bits are ORed in: 0x04 at byte 12 becomes bit 18,
    // while byte 16 lies outside the word.
    EXPECT_EQ(nolvex::board::board_output_word(*plc), 0x0000'8000'0004'0001ULL);

    d.forcedInputs[10] = 0x80;
    d.forcedInputs[17] = 0x01;
    d.inputs[9] = 0x33;
    const uint32_t inputs[2] = {0x44332211, 0x88776655};
    nolvex::board::take_board_inputs(*plc, inputs);
    const Bytes got(d.inputs + 9, d.inputs + 19);
    // The eight input bytes land at 10 to 17 with the forced bits ORed in: 0x11 with 0x80 gives
    // 0x91, and 0x88 with 0x01 gives 0x89. Neighbours 9 and 18 stay as they were.
    EXPECT_EQ(got, (Bytes{0x33, 0x91, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x89, 0x00}));
}

}  // namespace
