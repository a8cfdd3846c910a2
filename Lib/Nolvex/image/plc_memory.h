#pragma once
// The soft PLC's memory block with its fixed map (71,136 bytes), and the
// block's life: allocation with the areas cleared, the scan thread that runs
// every 10 ms until the block is closed, and the start and stop switches.

#include <cstddef>
#include <cstdint>

namespace nolvex {

constexpr int kPlcMaxWords = 16384;
constexpr int kPlcTableEntries = 99;

// The data image: the areas the program addresses and the fields beside them.
struct PlcDataImage {
    uint8_t reserved0[4];
    uint8_t inputs[128];    // I
    uint8_t outputs[128];   // O
    uint8_t status[256];    // S, NC status
    uint8_t commands[256];  // C, NC commands
    uint8_t markers[1024];  // M
    uint8_t data[2048];     // D
    uint8_t reserved1[1028];
    int32_t scanCounter;
    uint8_t forcedInputs[128];
    uint8_t forcedOutputs[128];
};

struct PlcMemory {
    int32_t runFlag;
    int32_t state;  // 0 empty, 1 file opened, 2 ready, 3 running, 4 stopped
    int32_t wordCount;
    uint32_t words[kPlcMaxWords];
    uint16_t conversionTable[kPlcTableEntries];
    uint8_t reserved0[2];
    uint8_t byteTable[kPlcTableEntries];
    uint8_t reserved1[157];
    PlcDataImage data;
};

static_assert(offsetof(PlcMemory, conversionTable) == 65548);
static_assert(offsetof(PlcMemory, byteTable) == 65748);
static_assert(offsetof(PlcMemory, data) == 66004);
static_assert(offsetof(PlcMemory, data) + offsetof(PlcDataImage, inputs) == 66008);
static_assert(offsetof(PlcMemory, data) + offsetof(PlcDataImage, outputs) == 66136);
static_assert(offsetof(PlcMemory, data) + offsetof(PlcDataImage, status) == 66264);
static_assert(offsetof(PlcMemory, data) + offsetof(PlcDataImage, commands) == 66520);
static_assert(offsetof(PlcMemory, data) + offsetof(PlcDataImage, markers) == 66776);
static_assert(offsetof(PlcMemory, data) + offsetof(PlcDataImage, data) == 67800);
static_assert(offsetof(PlcMemory, data) + offsetof(PlcDataImage, scanCounter) == 70876);
static_assert(offsetof(PlcMemory, data) + offsetof(PlcDataImage, forcedInputs) == 70880);
static_assert(offsetof(PlcMemory, data) + offsetof(PlcDataImage, forcedOutputs) == 71008);
static_assert(sizeof(PlcDataImage) == 5132);
static_assert(sizeof(PlcMemory) == 71136);

// Allocates a block (run flag and state 0, every area cleared) and starts its
// scan thread; nullptr when it cannot be allocated.
PlcMemory* create_plc();
// Stops the block's scan thread, waits for it to end and frees the block.
void close_plc(PlcMemory* plc);
// Opens a program file for the block: -1 when it cannot be opened (or the
// block is unknown), 0 when it holds no whole word, 1 when the scan thread
// will complete the load (words and `initial` as the data image).
int load_plc_program(PlcMemory* plc, const char* path, const PlcDataImage& initial);
// 1 when switched, 0 for a missing block or one still empty.
int start_plc(PlcMemory* plc);
int stop_plc(PlcMemory* plc);

// Work a build adds to every scan pass, whatever the run state, after the
// run-state handling and before the program runs (the milling build's board
// exchange). Process-wide; nullptr for none.
using PlcPassHook = void (*)(PlcMemory&);
void set_plc_pass_hook(PlcPassHook hook);

}  // namespace nolvex
