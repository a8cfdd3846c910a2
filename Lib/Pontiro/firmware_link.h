#pragma once
// The firmware download's state, part of the bridge's link state.

#include <cstdint>
#include <memory>

#include "Lib/Pontiro/bridge.h"

namespace pontiro {

struct Bridge::Firmware {
    std::unique_ptr<uint8_t[]> image;  // kImageCapacity bytes from the first load on
    int32_t length = 0;
    int32_t sent = 0;
    uint32_t savedState = 0;
    uint8_t packet[kFirmwarePacketSize] = {};
};

}  // namespace pontiro
