// The milling build: mill modal codes at power-on (G17, G94, scaling,
// rotation and mirror off), no work shift in the offset sums, and no tool
// offset vector or lathe tool handling.
#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/milling/mill_state.h"

namespace nolvex {

namespace {

constexpr uint8_t kMillingModalCodes[kModalGroups] = {0,  17, 90, 21, 40, 49, 49, 49,  0, 80, 54, 98,
                                                      64, 94, 0,  0,  97, 50, 69, 120, 0, 0,  0};

}  // namespace

const uint8_t* power_on_modal_codes() { return kMillingModalCodes; }

int power_on_feed_mode(const NCSharedMemory& image) { return image.feedPerMinuteDefault ? 95 : 94; }

double work_offset_shift(const NCSharedMemory&, int) { return 0; }

void reset_dialect_state() {
    milling::MillState& m = milling::mill();
    m = milling::MillState{};
}

bool uses_nose_tip_offset() { return false; }

// The tool length is compensated in the block stream instead.
void set_active_tool_offsets(NCSharedMemory&) {}

bool reads_diameter_setting() { return false; }

bool clears_tool_at_offset_zero() { return false; }

}  // namespace nolvex
