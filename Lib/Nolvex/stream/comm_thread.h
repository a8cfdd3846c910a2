#pragma once
// The channel's communication thread: every 10 ms it tops up the block ring
// from the interpreter, lets the bridge pack and exchange one datagram, and
// decodes the controller's status into the image and the soft PLC.

#include <cstdint>

#include "Lib/Nolvex/stream/channel_link.h"

namespace nolvex {

struct Broker;

// Starts the thread unless it runs; false when it could not be started.
bool start_comm_thread(Broker& broker);
// Asks the thread to end and waits until it has (at most 5000 ms).
void stop_comm_thread(Broker& broker);

// One cycle, without the sleep (the thread's body, and tests that step it).
void comm_cycle(Broker& broker);
// Sends the controller's output header (the image's bytes) again: on the
// communication thread's next cycle while it runs, the bridge's data packet
// being that thread's, else at once.
void resend_output_header(Broker& broker);

// 1 when the channel holds a G-code error.
int32_t gcode_error_count(const NCSharedMemory& image, int channel);

// Parts of the cycle, in order.
void stream_blocks(Broker& broker, ChannelLink& link);
void decode_status(Broker& broker, ChannelLink& link, const ControllerStatus& status);
void exchange_plc_bytes(Broker& broker, ChannelLink& link, const ControllerStatus& status);

// Refills the ring from the interpreter while fewer than the threshold wait.
void refill_ring(Broker& broker, ChannelLink& link);
// The block search: consumes ring entries unsent up to the target.
void search_blocks(Broker& broker, ChannelLink& link);

// Block tracking and host actions (run from decode_status).
void process_stop(Broker& broker, ChannelLink& link, const ControllerStatus& status);
void track_blocks(Broker& broker, ChannelLink& link, const ControllerStatus& status);

StreamContext stream_context(Broker& broker);

}  // namespace nolvex
