// The milling broker's serial board exports, bound by name.
#include <cstdint>

#include "Lib/Nolvex/board/board_frame.h"
#include "Lib/Nolvex/board/board_link.h"

#define NOLVEX_EXPORT extern "C" __attribute__((visibility("default")))

NOLVEX_EXPORT bool CommOpen(const char* name, int32_t baud, int32_t parity, int32_t byteSize, int32_t stopBits) {
    return name && nolvex::board::CommOpen(name, baud, parity, byteSize, stopBits);
}

NOLVEX_EXPORT bool Comm(uint64_t outputs, uint32_t inputs[2], int32_t* status) {
    int code = 0;
    const bool data = nolvex::board::Comm(outputs, inputs, code);
    if (status) *status = code;
    return data;
}

NOLVEX_EXPORT bool CommClose() { return nolvex::board::CommClose(); }

NOLVEX_EXPORT uint16_t Crc16Modbus(const uint8_t* data, uint16_t length) {
    return nolvex::board::Crc16Modbus(data, length);
}
