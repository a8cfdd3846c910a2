#pragma once
// Little-endian fields of the controller's 128-byte status.

#include <cstdint>
#include <cstring>

#include "Lib/Nolvex/stream/channel_link.h"

namespace nolvex {

inline int32_t status_int(const ControllerStatus& s, size_t offset) {
    int32_t v;
    std::memcpy(&v, s.data() + offset, 4);
    return v;
}

inline float status_float(const ControllerStatus& s, size_t offset) {
    float v;
    std::memcpy(&v, s.data() + offset, 4);
    return v;
}

inline bool status_bit(const ControllerStatus& s, size_t byte, int bit) { return (s[byte] >> bit) & 1; }

constexpr double kStatusUnit = 0.0001;
constexpr double kVelocityFactor = 6.0;

// Status offsets the decode and the tracking share.
enum StatusOffset : size_t {
    kStatusPathFeed = 20,
    kStatusInputs = 24,
    kStatusAxisBits = 32,
    kStatusSequence = 36,
    kStatusMode = 56,
    kStatusAcknowledge = 57,
    kStatusReadyValid = 59,
};

}  // namespace nolvex
