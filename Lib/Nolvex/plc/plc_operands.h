#pragma once
// How instruction words of the soft PLC name their data: bit operands (area,
// byte address, bit number) and word operands (a memory area at an address,
// or a 16-bit constant), read and written within the areas of the data image.
// Every byte is touched atomically, since the communication and host threads
// use the same bytes while the program runs.

#include <cstdint>

#include "Lib/Nolvex/image/plc_memory.h"

namespace nolvex::plc {

enum AreaNumber : uint8_t { kInputs = 1, kOutputs = 2, kMarkers = 3, kStatus = 4, kCommands = 5, kData = 6 };

struct AreaSpan {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

// The area of a number 1-6; size 0 for any other number.
AreaSpan area_span(PlcDataImage& image, uint8_t area);

uint8_t load_byte(const uint8_t& byte);
void store_byte(uint8_t& byte, uint8_t value);

// The parts of one instruction word.
inline uint8_t opcode_of(uint32_t word) { return word & 0xFF; }
inline uint8_t type_of(uint32_t word) { return (word >> 8) & 0xFF; }
inline uint16_t parameter_of(uint32_t word) { return word >> 16; }

// Bit operands: area in byte 1, bit number in bits 16-19, byte address in
// bits 20-31. Bits 8-15 and addresses past the area read 0 and are never
// written; the NC status area is never written bit by bit.
bool read_bit(PlcDataImage& image, uint32_t word);
void write_bit(PlcDataImage& image, uint32_t word, bool value);

// Word operands: type = area × 16 + kind (2 memory, 1 constant). `offset`
// moves a memory operand along its area (table entries); missing bytes read 0
// and writes stop at the area's end or are refused for constants.
uint32_t read_value(PlcDataImage& image, uint32_t word, int width, uint32_t offset = 0);
void write_value(PlcDataImage& image, uint32_t word, int width, uint32_t value, uint32_t offset = 0);
inline bool is_constant(uint32_t word) { return (type_of(word) & 0x0F) == 1; }

// Binary-coded decimal: two digits a byte, high nibble tens, low pair of a
// two-byte value in its first byte.
bool valid_bcd(uint32_t value, int width);
uint32_t from_bcd(uint32_t value, int width);
uint32_t to_bcd(uint32_t value, int width);

}  // namespace nolvex::plc
