// The modal codes at the open are filled the same way in both builds; only
// the table and the feed-mode rule are the dialect's own.
#include "Lib/Nolvex/image/dialect.h"

namespace nolvex {

void set_power_on_modal_codes(NCSharedMemory& image, const ModeState& mode) {
    uint8_t* codes = image.channels[0].modalCodes;
    const uint8_t* table = power_on_modal_codes();
    for (int g = 0; g < kModalGroups; ++g) codes[g] = table[g];
    codes[3] = image.inchDefault ? 20 : 21;
    codes[8] = mode.group8Default;
    codes[13] = static_cast<uint8_t>(power_on_feed_mode(image));
}

}  // namespace nolvex
