#pragma once
// Shared by the block tracking and the host actions.

#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/stream/comm_thread.h"

namespace nolvex {

inline NCChannelRecord& channel_of(Broker& b) { return b.image->channels[0]; }
inline uint8_t channel_state(Broker& b) { return load_shared(channel_of(b).channelState); }

// States that end or pause the run also end the run countdown.
void set_channel_state(Broker& b, ChannelLink& l, uint8_t state);

// Host actions of the block the controller stopped at (the cursor entry).
void perform_host_actions(Broker& b, ChannelLink& l, BlockRingEntry& entry);

bool gcode_error_at_end(Broker& b);

// The life search of a tool request: a worn tool in slot gives way to the
// first other tool of its group with life left (slot and tool change), else
// the life warning is raised; tool becomes the slot's tool number.
void choose_sister(Broker& b, ChannelLink& l, int32_t& slot, int32_t& tool);

// The entry's data for the host's displays (feed, modal codes, offsets,
// program position, block end, distance to go, line and sequence).
void publish_entry(Broker& b, ChannelLink& l, const BlockRingEntry& e);

// The run goes on after a pause: running, the stop pending, holds released,
// and a later restart resumes after the block reached.
void resume_running(Broker& b, ChannelLink& l);

// While a restart is pending: the PLC's M-code bytes that changed since the
// stop are requested back one by one, then the interrupted program is
// re-entered (return moves when the machine was moved meanwhile).
void check_restart(Broker& b, ChannelLink& l);
void restart_program(Broker& b, ChannelLink& l);

}  // namespace nolvex
