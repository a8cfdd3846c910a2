#pragma once
// What the turning and the milling build of the broker do differently; each
// library links its own definitions.

#include "Lib/Nolvex/image_functions.h"
#include "Lib/Nolvex/nc_shared_memory.h"

namespace nolvex {

struct Broker;

// The channel's modal codes at the open, before the controller says more.
void set_power_on_modal_codes(NCSharedMemory& image, const ModeState& mode);
// The active tool's offsets at the open.
void set_active_tool_offsets(NCSharedMemory& image);
// The interpreter on the broker's image, started at every load step and
// stopped at the finalize.
void start_interpreter(Broker& broker);
void stop_interpreter();

}  // namespace nolvex
