// G92.1 on the NextMove card (see counter_zeroing.h): the counters are
// zeroed under one hold of the card lock.
#include <mutex>

#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/backends/shared/counter_zeroing.h"

namespace nextmove {

namespace {

// One hold of the card lock for all the axes, so the poll thread never
// reads a half-zeroed set of counters.
void zero_counters(CNM& device, uint32_t axes) {
    std::lock_guard card(device.CardLock());
    for (int i = 0; i < 4; ++i)
        if (axes & (1u << i)) device.SetAxisPosition(i, 0.0);
}

}  // namespace

int32_t nm_handle_set_position(void* first, void* second, int32_t message) {
    return hw_counter_zeroing_step(first, second, message, nm_chain(first, second, message),
                                   [](ControlContext* ctx, uint32_t axes) {
                                       if (CNM* device = nm_device(ctx)) zero_counters(*device, axes);
                                   });
}

}  // namespace nextmove
