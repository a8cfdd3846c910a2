#pragma once
// The 80-byte block the controller executes, sent unchanged, and the 816-byte
// ring entry that keeps it together with what the host shows of it. The
// bridge reads the ring with the entry's stride, so every offset is fixed.

#include <cstddef>
#include <cstdint>

namespace nolvex {

#pragma pack(push, 1)
struct ControllerBlock {
    int32_t sequence;
    uint8_t code;
    uint8_t flags;  // bits 0-1 plane, 2 G96, 3 G95, 4 spindle positioned
    uint8_t reserved6[2];
    int32_t axis[3];  // X, Y, Z moves; arcs: start relative to the centre
    int32_t pathLength;
    int32_t zero24[3];
    float feed;  // position units per millisecond
    int32_t axis4;
    int32_t axis5;
    int32_t lineNumber;
    int32_t arcEnd[3];  // arcs: end relative to the centre; threads: [0] lead increment
    int32_t radius;     // arcs: radius; threads: spindle start-angle offset
    uint8_t zero68;
    uint8_t byte69;  // skip signal, or a dwell's Q
    int16_t returnMark;
    uint8_t returnFlag;
    uint8_t mCodeByte;
    int32_t spindle;
    uint8_t reserved78[2];
};
#pragma pack(pop)

static_assert(sizeof(ControllerBlock) == 80);
static_assert(offsetof(ControllerBlock, feed) == 36);
static_assert(offsetof(ControllerBlock, lineNumber) == 48);
static_assert(offsetof(ControllerBlock, radius) == 64);
static_assert(offsetof(ControllerBlock, byte69) == 69);
static_assert(offsetof(ControllerBlock, mCodeByte) == 73);
static_assert(offsetof(ControllerBlock, spindle) == 74);

enum BlockFlag : uint8_t { kFlagFeedPerRevolution = 0x08, kFlagSpindleAxis = 0x10 };

struct BlockRingEntry {
    ControllerBlock block;
    char programPath[256];
    char blockText[256];
    int32_t sequence;
    int32_t serial;
    int32_t lineNumber;
    int32_t nNumber;
    double endPosition[5];
    uint8_t unused648[8];
    double feed;
    double spindle;
    double dwell;
    double workOffsetRow[4];
    double toolOffset[3];
    int16_t toolNumber;  // bit 15 once the tool request was made
    int16_t offsetNumber;
    int16_t workOffsetCode;
    int16_t group[23];
    int16_t mCode[3];  // -1 none; high byte 0xFF once handled
    int16_t axisOffsetNumber[3];
    uint8_t unused800;
    uint8_t streamEnd;
    uint8_t unused802[2];
    int32_t fileOffset;
    int32_t hValue;
    int32_t hAxis;
};

static_assert(offsetof(BlockRingEntry, programPath) == 80);
static_assert(offsetof(BlockRingEntry, sequence) == 592);
static_assert(offsetof(BlockRingEntry, endPosition) == 608);
static_assert(offsetof(BlockRingEntry, feed) == 656);
static_assert(offsetof(BlockRingEntry, workOffsetRow) == 680);
static_assert(offsetof(BlockRingEntry, toolOffset) == 712);
static_assert(offsetof(BlockRingEntry, toolNumber) == 736);
static_assert(offsetof(BlockRingEntry, group) == 742);
static_assert(offsetof(BlockRingEntry, mCode) == 788);
static_assert(offsetof(BlockRingEntry, axisOffsetNumber) == 794);
static_assert(offsetof(BlockRingEntry, streamEnd) == 801);
static_assert(offsetof(BlockRingEntry, fileOffset) == 804);
static_assert(sizeof(BlockRingEntry) == 816);

}  // namespace nolvex
