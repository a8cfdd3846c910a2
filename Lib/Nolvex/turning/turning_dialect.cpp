// The turning build: lathe modal codes and the tool's X and Z offsets by tip
// direction.
#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/plc_memory.h"

namespace nolvex {

namespace {

constexpr uint8_t kTurningModalCodes[kModalGroups] = {0,  18, 90, 21, 40, 49, 49, 49, 0, 80, 54, 98,
                                                      64, 95, 0,  0,  97, 0,  0,  0,  0, 0,  0};

}  // namespace

const uint8_t* power_on_modal_codes() { return kTurningModalCodes; }

int power_on_feed_mode(const NCSharedMemory& image) { return image.feedPerMinuteDefault ? 94 : 95; }

double work_offset_shift(const NCSharedMemory& image, int axis) { return image.workShift[axis]; }

void reset_dialect_state() {}

bool uses_nose_tip_offset() { return true; }

void set_active_tool_offsets(NCSharedMemory& image) {
    NCChannelRecord& channel = image.channels[0];
    ToolOffsetValue(image, channel.currentTool, OffsetAxis::X, channel.activeToolOffset[0]);
    ToolOffsetValue(image, channel.currentTool, OffsetAxis::Z, channel.activeToolOffset[2]);
}

bool reads_diameter_setting() { return true; }

bool clears_tool_at_offset_zero() { return true; }

// The lathe has no serial board.
PlcMemory* open_session_plc() { return create_plc(); }

void close_session_plc(PlcMemory* plc) { close_plc(plc); }

}  // namespace nolvex
