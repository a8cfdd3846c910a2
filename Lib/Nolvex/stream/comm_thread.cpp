/*
 * Runs the exchange with the controller in cycles, and starts and stops the thread that does so. A
 * cycle tops up and packs the block ring, exchanges the status through the bridge, then decodes it
 * and serves the PLC bytes. commThreadRunning in the image is the handshake: start_comm_thread
 * sets it, the thread clears it as its last act and stop_comm_thread waits for that. A
 * stopSequence of 0 or more keeps the refill closed until it is set negative again.
 */
#include "Lib/Nolvex/stream/comm_thread.h"

#include <cstring>

#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/model/broker.h"
#include "platform/time/clock.h"

namespace nolvex {

namespace {

// Slept after the cycle's work, so the real period is this plus the time the exchange takes.
constexpr uint32_t kCyclePeriodMs = 10;
// More queries than this in one cycle means the interpreter gives nothing.
constexpr int kQueriesPerCycle = 32;

void run_thread(Broker& b, ChannelLink& link) {
    while (!link.stopFlag.load()) {
        comm_cycle(b);
        platform::sleep_ms(kCyclePeriodMs);
    }
    store_shared(b.image->commThreadRunning, 0);
}

bool error_at_end(const NCSharedMemory& image, const turning::OutputBuffer& out) {
    return out.streamEnd && gcode_error_count(image, 0) != 0;
}

}  // namespace

void refill_ring(Broker& b, ChannelLink& l) {
    BlockStream& s = l.stream;
    for (int queries = 0; queries < kQueriesPerCycle; ++queries) {
        if (s.pending() >= l.refillThreshold.load()) return;
        turning::OutputBuffer* out = b.output;
        if (!out) return;
        if (out->streamEnd) {
            // One below the sequence counter: at 120 the stop is 119, the number track_blocks
            // waits for before it performs host actions.
            s.stopSequence.store(s.sequence.load() - 1);
            return;
        }
        if (out->stopLookAhead) {
            // Cleared when taken, or the first refill after the stop would halt here again without
            // a query.
            out->stopLookAhead = 0;
            s.stopSequence.store(s.sequence.load() - 1);
            return;
        }
        out = query_channel_buffer();
        if (!out) return;
        // End and stop flags raised by this query are tested on a later pass, after its blocks are
        // in the ring.
        if (!error_at_end(*b.image, *out)) BuildControllerBlocks(s, stream_context(b), *out);
    }
}

StreamContext stream_context(Broker& b) { return {*b.image, b.axisCount, b.mode}; }

int32_t gcode_error_count(const NCSharedMemory& image, int channel) {
    return load_shared(image.channels[channel].errorCode) != 0 ? 1 : 0;
}

void stream_blocks(Broker& b, ChannelLink& l) {
    // A running program keeps streaming as well: the ring holds only a
    // few hundred blocks of it.
    const uint8_t state = load_shared(b.image->channels[0].channelState);
    const bool streaming = state == kChannelStartRequested || state == kChannelRunning;
    if ((streaming || l.runCountdown.load() > 0) && !l.resumePending.load()) {
        // A pending stop closes only the refill; blocks already in the ring are still packed.
        if (l.stream.stopSequence.load() < 0) refill_ring(b, l);
        b.bridge.pack(reinterpret_cast<const uint8_t*>(l.stream.ring.data()), load_shared(l.stream.writeIndex),
                      &l.stream.sendIndex);
    } else if (state == kChannelSearching) {
        search_blocks(b, l);
    }
}

namespace {

void send_output_header(Broker& b) {
    uint8_t header[3];
    for (int i = 0; i < 3; ++i) header[i] = load_shared(b.image->outputHeader[i]);
    b.bridge.header(header);
}

}  // namespace

void resend_output_header(Broker& b) {
    if (load_shared(b.image->commThreadRunning))
        b.link->headerResend.store(true);
    else
        send_output_header(b);
}

void comm_cycle(Broker& b) {
    ChannelLink& l = *b.link;
    store_shared(b.image->commCycleCounter, load_shared(b.image->commCycleCounter) + 1);
    stream_blocks(b, l);
    if (l.headerResend.exchange(false)) send_output_header(b);
    // The bridge writes only on a good exchange: a failed one keeps the last.
    ControllerStatus status = l.copy_status();
    // Works on a local copy with statusLock free, so a host thread reading the status does not
    // wait for the bridge's reply.
    b.bridge.exchange(status.data());
    {
        std::lock_guard guard(l.statusLock);
        l.status = status;
    }
    decode_status(b, l, status);
    exchange_plc_bytes(b, l, status);
}

bool start_comm_thread(Broker& b) {
    if (!b.image || !b.link) return false;
    if (load_shared(b.image->commThreadRunning)) return true;
    ChannelLink& l = *b.link;
    // A thread that ended by itself is still joinable, and assigning to a joinable std::thread
    // terminates the program.
    if (l.thread.joinable()) l.thread.join();
    // Set before the launch, so it cannot overwrite the 0 the thread stores when it ends.
    store_shared(b.image->commThreadRunning, 1);
    l.stopFlag.store(false);
    try {
        // The thread holds references: broker and link must outlive it.
        l.thread = std::thread([&b, &l] { run_thread(b, l); });
    } catch (const std::system_error&) {
        // Without this stop_comm_thread would wait for a thread that never started.
        store_shared(b.image->commThreadRunning, 0);
        return false;
    }
    return true;
}

void stop_comm_thread(Broker& b) {
    if (!b.image || !b.link) return;
    ChannelLink& l = *b.link;
    // The thread's cycle never blocks for long (the bridge waits at most
    // 500 ms for a reply), so it always ends.
    if (load_shared(b.image->commThreadRunning)) {
        l.stopFlag.store(true);
        while (load_shared(b.image->commThreadRunning)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (l.thread.joinable()) l.thread.join();
}

}  // namespace nolvex
