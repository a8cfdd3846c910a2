// Following the block the controller executes: the stop snapshot, the run
// countdown and acknowledgement, the dwell timer, the cursor and the block
// data published for the host's displays.
#include <cmath>
#include <cstring>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/stream/status_fields.h"
#include "Lib/Nolvex/stream/stream_dialect.h"
#include "Lib/Nolvex/stream/tracking.h"
#include "platform/time/clock.h"

namespace nolvex {

namespace {

// The code is the high nibble of its status byte: 0x2F gives 2. run_countdown waits for 1,
// track_blocks for 2.
uint8_t acknowledge_code(const ControllerStatus& s) { return s[kStatusAcknowledge] >> 4; }

// With eStop set the path counts as stopped even while the status still reports a feed.
bool path_stopped(Broker& b, const ControllerStatus& s) {
    return status_float(s, kStatusPathFeed) == 0 || load_shared(b.image->eStop);
}

int32_t previous_ring_index(int32_t index) { return index == 0 ? kRingSize - 1 : index - 1; }

// The entry with the executing sequence number, searched backwards from the
// send index down to the write index; the write index when none has it.
int32_t find_executing(const BlockStream& s, int32_t sequence) {
    // Each index is loaded once, so the search keeps fixed bounds while other code moves them.
    const int32_t send = load_shared(s.sendIndex), write = load_shared(s.writeIndex);
    // With send equal to write the loop would end before its first test. Starting one entry back
    // lets it search the other kRingSize - 1 entries, newest first.
    int32_t i = send == write ? previous_ring_index(send) : send;
    for (int n = 0; n < kRingSize && i != write; ++n, i = previous_ring_index(i)) {
        if (s.ring[i].sequence == sequence) return i;
    }
    return write;
}

// Arms process_stop again: the next standstill consumes stopPending and takes one snapshot.
void release_run(ChannelLink& l) {
    l.stopPending.store(true);
    l.hold1.store(false);
    l.hold2.store(false);
}

// Counts down one step per call unless a case above the decrement applies. An error at the end of
// the stream stops the channel, a stopped or waiting channel cancels the countdown, and
// acknowledge code 1 while not ready goes back to a start request, which also clears it. From 20,
// undisturbed, the twentieth call sets the channel running.
void run_countdown(Broker& b, ChannelLink& l, const ControllerStatus& s) {
    if (l.runCountdown.load() <= 0) return;
    const uint8_t state = channel_state(b);
    if (gcode_error_at_end(b)) {
        set_channel_state(b, l, kChannelStopped);
        l.stream.stopSequence.store(-1);
    } else if (state == kChannelStopped || state == kChannelWaiting) {
        l.runCountdown.store(0);
    } else if (acknowledge_code(s) == 1 && !l.ready.load()) {
        set_channel_state(b, l, kChannelStartRequested);
    } else if (l.runCountdown.fetch_sub(1) == 1) {
        // fetch_sub returns the value before the subtraction, so 1 means the countdown has just
        // reached 0.
        store_shared(channel_of(b).channelState, kChannelRunning);
        release_run(l);
    }
}

// The dwell's deadline is a wrapping tick count: compared by difference.
void dwell_timer(Broker& b, ChannelLink& l) {
    if (channel_state(b) != kChannelWaiting || !l.dwellArmed.load()) return;
    const uint32_t now = platform::tick_count();
    // A deadline of 0x10 set shortly before the wrap is not due at 0xFFFFFFFF, where the
    // difference is -17, but is due at 0x11, where it is 1. A plain comparison would end that
    // dwell at once.
    if (static_cast<int32_t>(now - l.dwellDeadline.load()) > 0) {
        l.dwellArmed.store(false);
        l.dwellDeadline.store(0);
        // An odd step means an action is awaited. The dwell's 7 becomes 8, so step_actions no
        // longer holds the block and does not start the dwell again.
        l.actionStep.fetch_add(1);
        store_shared(channel_of(b).channelState, kChannelStartRequested);
    }
}

// Code 54 gives row 0 of the first table and code 61 row 1 of the extended one. Other codes give
// null, which the callers count as an offset of 0.
const double* work_offset_entry(const NCSharedMemory& m, int code) {
    if (code >= 54 && code <= 59) return m.workOffsets[code - 54];
    if (code >= 60 && code <= 107) return m.extendedWorkOffsets[code - 60];
    return nullptr;
}

}  // namespace

// Expects the entry the controller is executing. The order inside the axis loop matters: distance
// to go is read back from the program position stored just before it.
void publish_entry(Broker& b, ChannelLink& l, const BlockRingEntry& e) {
    NCSharedMemory& m = *b.image;
    NCChannelRecord& c = m.channels[0];
    store_shared(c.programmedFeed, e.feed);
    // The host's poll reads these while they change.
    for (int g = 0; g < kModalGroups; ++g) store_shared(c.modalCodes[g], static_cast<uint8_t>(e.group[g]));
    publish_offset_numbers(b, l, e);
    store_shared(c.currentNNumber, e.nNumber);
    const double* table = work_offset_entry(m, e.group[turning::kWorkOffset]);
    for (int k = 0; k < 4; ++k) {
        // The entry's row is treated as the sum of external offset, table entry and work shift. A
        // row of 12 with 10 in the table and a shift of 0.5 publishes 1.5.
        store_shared(c.externalWorkOffset[k],
                     e.workOffsetRow[k] - (table ? load_shared(table[k]) : 0) - load_shared(m.workShift[k]));
        const double tool = k < 3 ? load_shared(c.activeToolOffset[k]) : 0;
        store_shared(c.programPosition[k], load_shared(m.axes[k].machinePosition) - tool - e.workOffsetRow[k]);
        // Must come before the block end is computed, which adds the hand wheel offset: at the
        // entry noted for this axis the offset is dropped first.
        if (load_shared(l.stream.manualOffsetSequence[k]) == e.sequence) store_shared(m.axes[k].handWheelOffset, 0.0);
        // End 100, tool 5, row 20 and no hand wheel offset give a block end of 75. With the
        // machine at 60 the program position is 35, leaving 40 to go.
        const double end = e.endPosition[k] - tool - e.workOffsetRow[k] + load_shared(m.axes[k].handWheelOffset);
        store_shared(c.blockEnd[k], end);
        store_shared(c.distanceToGo[k], end - load_shared(c.programPosition[k]));
    }
    if (load_shared(c.spindleState) == 3) store_shared(c.programPosition[5], load_shared(m.axes[5].machinePosition));
    const ControllerBlock& block = e.block;
    // An arc's axis and arcEnd fields are both relative to the centre, so their difference is the
    // chord: start -300 and end 200 give a move of 500 units.
    const bool arc = block.code == 2 || block.code == 3;
    for (int k = 0; k < 3; ++k)
        store_shared(c.blockMove[k], (arc ? block.arcEnd[k] - block.axis[k] : block.axis[k]) * kStatusUnit);
    store_shared(c.blockMove[3], block.axis4 * kStatusUnit);
    store_shared(c.blockMove[4], block.axis5 * kStatusUnit);
    store_shared(c.currentLineNumber, e.lineNumber);
    store_shared(c.currentSequenceNumber, e.sequence);
}

namespace {

// Outside a run only the program position follows the machine.
void refresh_program_position(Broker& b) {
    // No ring entry is used here, so the offset is summed again from its parts. A changed offset
    // therefore shows on the next cycle, while block end and distance to go keep their last
    // published values.
    NCSharedMemory& m = *b.image;
    NCChannelRecord& c = m.channels[0];
    const double* table = work_offset_entry(m, load_shared(c.modalCodes[turning::kWorkOffset]));
    // The host's item writes change the offsets while this thread reads them.
    for (int k = 0; k < 4; ++k) {
        const double tool = k < 3 ? load_shared(c.activeToolOffset[k]) : 0;
        store_shared(c.programPosition[k], load_shared(m.axes[k].machinePosition) -
                                               load_shared(c.externalWorkOffset[k]) - load_shared(m.workShift[k]) -
                                               tool - (table ? load_shared(table[k]) : 0));
    }
    if (c.spindleState == 3) store_shared(c.programPosition[5], m.axes[5].machinePosition);
}

}  // namespace

// Also ends the countdown for these three states. Left above 0 under a start request, it would go
// on to set the channel running by itself.
void set_channel_state(Broker& b, ChannelLink& l, uint8_t state) {
    store_shared(channel_of(b).channelState, state);
    if (state == kChannelStopped || state == kChannelWaiting || state == kChannelStartRequested)
        l.runCountdown.store(0);
}

void resume_running(Broker& b, ChannelLink& l) {
    store_shared(channel_of(b).channelState, kChannelRunning);
    l.runCountdown.store(0);
    release_run(l);
    l.resumeFromNext.store(true);
}

// An error counts only once the output has ended; without an output buffer the answer is false.
bool gcode_error_at_end(Broker& b) { return b.output && b.output->streamEnd && gcode_error_count(*b.image, 0) != 0; }

void process_stop(Broker& b, ChannelLink& l, const ControllerStatus& s) {
    // The order of the tests matters: stopPending is consumed only once the path stands still, so
    // a call during motion does not lose the snapshot.
    if (!path_stopped(b, s) || !l.stopPending.exchange(false)) return;
    NCSharedMemory& m = *b.image;
    BlockStream& st = l.stream;
    const int32_t cursor = st.cursorIndex.load();
    // Neighbouring entries can share a serial. The resume position is taken only where the next
    // entry has a different one.
    if (st.ring[cursor].serial != st.ring[next_ring_index(cursor)].serial) {
        std::lock_guard guard(l.commandedLock);
        for (int k = 0; k < std::min(b.axisCount, 5); ++k)
            store_shared(m.channels[0].resumePosition[k], m.axes[k].machinePosition);
    }
    int32_t sequence = status_int(s, kStatusSequence);
    int32_t x = find_executing(st, sequence);
    // Under resumeFromNext, unless the tag starts with E, the run resumes after the executing
    // block: sequence 41 at index 7 is noted as 42 at index 8.
    const bool next = l.resumeFromNext.load() && m.protocolTag[0] != 'E';
    if (next) {
        x = next_ring_index(x);
        ++sequence;
    }
    l.interruptedEntry.store(x);
    l.interruptedSequence.store(sequence);
    const BlockRingEntry& e = st.ring[x];
    std::memcpy(l.publishedOffsets, e.axisOffsetNumber, sizeof l.publishedOffsets);
    l.publishedSerial = e.serial - (next ? 1 : 0);
    l.publishedLine = e.lineNumber;
    std::memcpy(l.publishedText, e.blockText, sizeof l.publishedText);
    std::memcpy(l.mCodeCopy, m.channels[0].mCodeSlots, sizeof l.mCodeCopy);
}

// The restart check, countdown and dwell timer come first because they can change the channel
// state that decides the rest of the call.
void track_blocks(Broker& b, ChannelLink& l, const ControllerStatus& s) {
    check_restart(b, l);
    run_countdown(b, l, s);
    dwell_timer(b, l);
    const uint8_t mode = l.controllerMode.load();
    const uint8_t state = channel_state(b);
    const bool running = state == kChannelStartRequested || state == kChannelRunning || l.runCountdown.load() > 0;
    if (!(mode == 0 || mode == 10) || !running) {
        refresh_program_position(b);
        return;
    }
    BlockStream& st = l.stream;
    const int32_t executing = status_int(s, kStatusSequence);
    int32_t cursor = st.cursorIndex.load();
    // Bounds the cursor. At entry 10 with 12 executing it moves two entries on, but it stops at
    // the send index even if the number is not reached.
    const int32_t send = load_shared(st.sendIndex);
    while (cursor != send && st.ring[cursor].sequence < executing) cursor = next_ring_index(cursor);
    st.cursorIndex.store(cursor);
    const bool ready = l.ready.load();
    if (ready && gcode_error_at_end(b)) {
        set_channel_state(b, l, kChannelStopped);
        st.stopSequence.store(-1);
    }
    BlockRingEntry& entry = st.ring[cursor];
    // Without a matching number nothing is published and the last block's data stays.
    if (entry.sequence == executing) publish_entry(b, l, entry);
    // The state is loaded again because the error case above may have just stopped the channel.
    if (channel_state(b) == kChannelStartRequested && ready && acknowledge_code(s) == 2) {
        store_shared(channel_of(b).channelState, kChannelRunning);
        release_run(l);
        l.resumeFromNext.store(true);
    }
    // Repeats each cycle while the controller stands ready at the stop block and no request is
    // open. perform_host_actions sets stopSequence back to -1 when nothing is pending, which lets
    // the refill go on.
    if (ready && executing == st.stopSequence.load() && load_shared(channel_of(b).requestKind) == kRequestNone)
        perform_host_actions(b, l, entry);
}

}  // namespace nolvex
