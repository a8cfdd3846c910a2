// The controller's M, S and T requests, served by the host poll: at once
// without the PLC, else when the PLC has let two polls pass without taking
// the request over.
#include "Lib/Nolvex/host/host_poll.h"
#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/stream/channel_link.h"

namespace nolvex {

namespace {

void count_part(PollContext& p) {
    for (const NCAxisRecord& axis : p.m.axes)
        if (load_shared(axis.item44Value)) return;
    if (load_shared(p.c().dryRun)) return;
    export_write<int32_t>(1, 61, load_shared(p.c().partsCount) + 1);
}

void serve_m(PollContext& p, int32_t code) {
    NCChannelRecord& c = p.c();
    switch (code) {
    case 0: poll_execute(1, 62); break;
    case 1:
        if (load_shared(c.optionalStop)) poll_execute(1, 62);
        break;
    case 3:
    case 4:
    case 5:
        export_write<int32_t>(1, 98, code == 3 ? 1 : (code == 4 ? 2 : 0));
        if (p.b.plc)
            store_shared(p.b.plc->data.commands[30], static_cast<uint8_t>(code));
        else
            store_shared(c.mCodeSlots[0], static_cast<uint8_t>(code));
        break;
    case 29:
        poll_write<uint8_t>(1, 98, 3);
        p.notify(1, 98);
        break;
    case 2: count_part(p); break;
    case 30:
        poll_execute(1, 50);
        count_part(p);
        poll_execute(1, 79);
        return;
    case 20:
        poll_execute(1, 50);
        count_part(p);
        reset_channel_interpreter();
        store_shared(c.channelState, 1);
        poll_execute(1, 80);
        return;
    default: break;
    }
    poll_execute(1, 50);
}

void serve(PollContext& p, uint8_t kind, int32_t code) {
    NCChannelRecord& c = p.c();
    switch (kind) {
    case kRequestM: serve_m(p, code); return;
    case kRequestT:
        if (p.b.plc) {
            export_write<int32_t>(1, 18, load_shared(p.b.plc->data.status[13]));
            export_write<int32_t>(1, 20, load_shared(p.b.plc->data.status[14]));
        } else {
            export_write<int32_t>(1, 18, code);
        }
        break;
    case kRequestS: {
        double speed = code * 0.001;
        const double maximum = load_shared(c.maximumSpindleSpeed);
        if (speed >= maximum) speed = maximum;
        export_write<double>(1, 95, speed);
        if (const uint8_t state = load_shared(c.spindleState); state != 0) export_write<int32_t>(1, 98, state);
        break;
    }
    default: break;
    }
    poll_execute(1, 50);
}

}  // namespace

void poll_requests(PollContext& p) {
    NCChannelRecord& c = p.c();
    HostPollState& s = p.s;
    const uint8_t kind = load_shared(c.requestKind);
    const int32_t code = load_shared(c.requestCode);
    const bool plcOn = p.b.plc && load_shared(p.m.plcEnabled);
    if (plcOn && !s.plcRequest && kind >= 1 && kind <= 127) {
        s.notedCounter = s.counter;
        s.plcRequest = true;
    }
    // The communication thread raises a request, or a pending reset, together
    // with a new state. One raised after the clock step took the state in
    // waits for the next poll: serving it now (M30 resets the channel) would
    // replace a state the host was never told of, and the end of a run would
    // go unseen.
    if (load_shared(c.channelState) != p.cb().channelState) return;
    if (load_shared(p.m.resetPending) && (s.counter - s.notedCounter > 1 || !plcOn)) poll_execute(0, 6);
    if (load_shared(c.channelState) == kChannelRunning) return;
    const bool plcTakes = p.b.plc && (load_shared(p.b.plc->data.commands[10]) & 0x10) != 0;
    if ((!plcOn && kind != 0) || (s.plcRequest && s.counter - s.notedCounter > 1 && !plcTakes)) {
        s.plcRequest = false;
        serve(p, kind, code);
        s.servedKind = kind;
        s.servedCode = code;
        ++s.servedCount;
    }
}

}  // namespace nolvex
