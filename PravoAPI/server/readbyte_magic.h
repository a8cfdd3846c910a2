#pragma once
// The version handshake between the stepper API and its host: right after
// connecting, the host reads the register at READBYTE_MAGIC_ADDRESS through
// ReadByte and expects READBYTE_MAGIC_VALUE; the API answers that one offset
// itself, without the card. Host and API include this one header.

#include <cstdint>

namespace pravo {

enum READBYTE_MAGIC_NUMBERS : std::int32_t {
    READBYTE_MAGIC_ADDRESS = 0xFFF0,  // a register offset below 65536
    READBYTE_MAGIC_VALUE = 0x5A,      // one byte
};

}  // namespace pravo
