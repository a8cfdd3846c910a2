// The modal codes at the open are filled the same way in both builds; only
// the table and the feed-mode rule are the dialect's own.
#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/shared_field.h"

namespace nolvex {

void set_power_on_modal_codes(NCSharedMemory& image, const ModeState& mode) {
    // The communication thread writes the codes of every block it tracks.
    uint8_t* codes = image.channels[0].modalCodes;
    const uint8_t* table = power_on_modal_codes();
    for (int g = 0; g < kModalGroups; ++g) store_shared(codes[g], table[g]);
    store_shared(codes[3], image.inchDefault ? 20 : 21);
    store_shared(codes[8], mode.group8Default);
    store_shared(codes[13], power_on_feed_mode(image));
}

}  // namespace nolvex
