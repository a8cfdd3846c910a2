#pragma once
// Helpers that read or change the state image: the tool offset by tip
// direction, the unpacking of the controller's mode word and the clearing of
// a channel's error fields.

#include <cstdint>

#include "Lib/Nolvex/image/nc_shared_memory.h"

namespace nolvex {

// What the mode word sets outside the image.
struct ModeState {
    uint8_t group8Default = 0;  // 0-7
    uint8_t modeValue = 0;      // 0 or 1
};

enum class OffsetAxis { X, Z };

// Writes tool t's offset value for the axis into `value`; tool 0 (or one past
// the table) gives 0, a tip direction above 8 leaves `value` unchanged.
void ToolOffsetValue(const NCSharedMemory& image, int tool, OffsetAxis axis, double& value);

// Unpacks the mode word; the result's bit 0 says the G-code system was 3
// (taken as 0), bit 1 that the mode value was 2 or 3 (taken as 0).
int ApplyModeFlags(NCSharedMemory& image, ModeState& mode, int32_t word);

void ClearChannelStatus(NCSharedMemory& image, int channel);

}  // namespace nolvex
