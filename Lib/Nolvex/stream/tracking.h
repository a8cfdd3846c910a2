#pragma once
// Shared by the block tracking and the host actions.

#include "Lib/Nolvex/broker.h"
#include "Lib/Nolvex/shared_field.h"
#include "Lib/Nolvex/stream/comm_thread.h"

namespace nolvex {

inline NCChannelRecord& channel_of(Broker& b) { return b.image->channels[0]; }
inline uint8_t channel_state(Broker& b) { return load_shared(channel_of(b).channelState); }

// States that end or pause the run also end the run countdown.
void set_channel_state(Broker& b, ChannelLink& l, uint8_t state);

// Host actions of the block the controller stopped at (the cursor entry).
void perform_host_actions(Broker& b, ChannelLink& l, BlockRingEntry& entry);

bool gcode_error_at_end(Broker& b);

}  // namespace nolvex
