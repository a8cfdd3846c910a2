#include "Lib/Nolvex/stream/refresh.h"

#include <string>

#include "Lib/Nolvex/model/broker_files.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/stream/tracking.h"

namespace nolvex {

namespace {

// Channel items go through the object model like the host's own writes.
template <typename T>
void write_channel_item(uint8_t id, T value) {
    ServeRequest({NC_OP_WRITE, NC_CLASS_CHANNEL, id, 0, 0}, &value);
}

// Where the skip signal caught axis k, in program coordinates (#5601-#5604).
bool read_skip_position(Broker& b, int axis, double& value) { return ReadMacroVariable(b, 5601 + axis, value) == 0; }

void deferred_selection(Broker& b, ChannelLink& l) {
    std::string path;
    {
        std::lock_guard guard(l.deferredLock);
        if (!l.deferredSelection || l.searchStopNow.load()) return;
        l.deferredSelection = false;
        path = l.deferredPath;
    }
    // Performed as the host's own write of the program item.
    const char* text = path.c_str();
    ServeRequest({NC_OP_WRITE, NC_CLASS_CHANNEL, 52, 0, 0}, &text);
}

// Cycle steps: 1 (group 131 reached) and 3 (group 130) were started by the
// thread; their answers go to the controller here.
void action_steps(Broker& b, ChannelLink& l) {
    const int32_t step = l.actionStep.load();
    if (step == 1) {
        l.actionStep.store(2);
        write_channel_item<int32_t>(119, l.stream.cycleNotes[0]);
        write_channel_item<int32_t>(120, l.stream.cycleNotes[1]);
        b.write_register(3, 73, l.stream.cycleNotes[2]);
        b.write_register(3, 74, l.stream.cycleNotes[3]);
        write_channel_item<int32_t>(118, 1);
        store_shared(channel_of(b).channelState, kChannelStartRequested);
    } else if (step == 3) {
        l.actionStep.store(4);
        write_channel_item<int32_t>(118, 0);
        store_shared(channel_of(b).channelState, kChannelStartRequested);
    } else if (step == 5) {
        // The skip move ended: the next absolute moves take up the distance
        // between the block's end and where the skip signal came.
        const NCSharedMemory& m = *b.image;
        for (int k = 0; k < 4; ++k) {
            double value = 0;
            if (!read_skip_position(b, k, value)) continue;
            if (k == 0 && m.diameterProgramming) value /= 2;
            l.stream.pendingCorrection[k] = load_shared(m.channels[0].blockEnd[k]) - value;
        }
    }
}

void skip_register(Broker& b, ChannelLink& l) {
    NCChannelRecord& c = channel_of(b);
    const int32_t value = l.skipRegisterValue.load();
    if (value > 0) {
        if (b.write_register(0, 63, value)) {
            l.skipRegisterValue.store(-1);
            store_shared(c.skipArmed, 1);
        }
    } else if (value == -1 && channel_state(b) != kChannelWaiting) {
        if (b.write_register(0, 63, 0)) {
            l.skipRegisterValue.store(0);
            store_shared(c.skipArmed, 0);
        }
    }
}

void skip_ended(Broker& b, ChannelLink& l) {
    if (!l.skipEnded.exchange(false)) return;
    NCChannelRecord& c = channel_of(b);
    l.actionStep.fetch_add(1);
    l.skipRegisterValue.store(0);
    {
        std::lock_guard guard(l.statusLock);
        l.status[56] = 0;
    }
    b.write_register(0, 0, 0);
    l.dwellArmed.store(false);
    l.dwellDeadline.store(0);
    const uint8_t state = channel_state(b);
    if (state != kChannelStartRequested && state != kChannelWaiting) return;
    if (c.resumeAfterSkip) {
        resume_running(b, l);
    } else {
        store_shared(c.channelState, kChannelStartRequested);
        b.write_register(0, 50, 1);
    }
}

}  // namespace

void DeferProgramSelection(Broker& b, const char* path) {
    ChannelLink& l = *b.link;
    std::lock_guard guard(l.deferredLock);
    l.deferredSelection = true;
    l.deferredPath = path ? path : "";
    l.searchStopNow.store(true);
}

void DoRefresh(Broker& b) {
    if (!b.image || !b.link) return;
    ChannelLink& l = *b.link;
    deferred_selection(b, l);
    action_steps(b, l);
    if (l.tappingStep.load() == 3) {
        l.tappingStep.store(0);
        write_channel_item<uint8_t>(98, 0);
        store_shared(channel_of(b).channelState, kChannelStartRequested);
    }
    skip_register(b, l);
    skip_ended(b, l);
}

}  // namespace nolvex
