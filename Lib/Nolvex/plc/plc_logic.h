#pragma once
// The soft PLC's logic state, kept across scans for the life of the PLC (a
// new program does not reset it), and the scan that runs the program once.

#include <array>
#include <cstdint>

#include "Lib/Nolvex/image/plc_memory.h"

namespace nolvex::plc {

constexpr int kTimerCount = 128;
constexpr uint16_t kRloNoResult = 2;

struct PlcTimer {
    bool enabled = false;
    uint8_t type = 0;      // word-operand type of the accumulator
    uint16_t address = 0;  // its byte address
};

struct PlcLogic {
    uint16_t rlo = 0;    // 0 off, 1 on, 2 no result
    uint16_t stack = 0;  // bit 0 is the most recent push
    bool masterOff = false;
    int masterLimit = -1;
    int masterCount = 0;
    bool skipOn = false;
    int skipLimit = -1;
    int skipCount = 0;
    bool halt = false;
    uint32_t resume = 0;  // where the last scan stopped, 0 after a whole scan
    std::array<PlcTimer, kTimerCount> timers{};
    bool ticked = false;
    uint32_t previousTick = 0;
    // Working copies of the block's tables, taken when the program starts.
    std::array<uint16_t, kPlcTableEntries> conversion{};
    std::array<uint8_t, kPlcTableEntries> bytes{};

    bool enabled() const { return rlo & 1; }
    bool stack_bit(int k) const { return (stack >> k) & 1; }
};

// Runs the program of the block once.
void execute_program(PlcMemory& memory, PlcLogic& logic);
// Moves the accumulators of the enabled timers on to `now` (milliseconds).
void update_timers(PlcMemory& memory, PlcLogic& logic, uint32_t now);
// Takes the block's conversion and byte tables as the working tables.
void take_tables(const PlcMemory& memory, PlcLogic& logic);

}  // namespace nolvex::plc
