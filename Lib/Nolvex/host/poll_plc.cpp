// The host poll's exchange with the soft PLC: its command bytes become item
// writes and executes, its item-request slots are served.
#include <cmath>
#include <cstring>

#include "Lib/Nolvex/host/host_poll.h"
#include "Lib/Nolvex/items/item_access.h"
#include "platform/time/clock.h"

namespace nolvex {

namespace {

// Pairs the live PLC data with the broker's baseline of it. Taking a byte uses up its change, so
// each command byte must be taken in one place per poll.
struct PlcView {
    PollContext& p;
    PlcDataImage& now;
    PlcDataImage& was;

    uint8_t c(int k) const { return load_shared(now.commands[k]); }
    // The command byte's bits that changed (the baseline takes the byte) and
    // those that rose.
    uint8_t take(int k, uint8_t& rose) {
        // With old 0101 and value 0110 the result is 0011, the bits that differ, and rose is 0010.
        const uint8_t value = c(k), old = was.commands[k];
        was.commands[k] = value;
        rose = static_cast<uint8_t>(value & ~old);
        return static_cast<uint8_t>(value ^ old);
    }
    uint8_t take(int k) {
        uint8_t rose = 0;
        return take(k, rose);
    }
};

// Callers name T themselves, because it sets the width of the value handed to the item write.
template <typename T>
void write_and_notify(PollContext& p, int cls, int id, T value, int index = 0) {
    poll_write(cls, id, value, index);
    p.notify(cls, id, 0, index);
}

void square_waves(PlcView& v) {
    const uint32_t tick = platform::tick_count();
    // Bit 0 is on for the first half of each second and bit 1 for the first half of each minute.
    // Tick 61200 gives 3, and tick 30700 gives 0.
    store_shared(v.now.status[1], static_cast<uint8_t>((tick % 1000 < 500 ? 1 : 0) + (tick % 60000 < 30000 ? 2 : 0)));
}

void system_byte(PlcView& v) {
    PollContext& p = v.p;
    NCSharedMemory& base = p.base;
    const uint8_t value = v.c(0);
    // Tests the level, not the edge: while the PLC holds the bit, an emergency stop cleared
    // elsewhere is set again on the next poll.
    if ((value & 1) && !load_shared(p.m.eStop)) {
        write_and_notify<uint8_t>(p, 0, 13, 1);
        base.eStop = load_shared(p.m.eStop);
    }
    uint8_t rose = 0;
    const uint8_t changed = v.take(0, rose);
    if (changed & 1) {
        write_and_notify<uint8_t>(p, 0, 13, value & 1);
        // The baseline takes what the image holds after the write, so this change is not found
        // again when the two are compared.
        base.eStop = load_shared(p.m.eStop);
    }
    if (rose & 2) ItemExecute({0, 6, 0, 0});
    if (changed & 4) {
        write_and_notify<uint8_t>(p, 0, 15, (value >> 2) & 1);
        base.handWheelOn = load_shared(p.m.handWheelOn);
    }
    if (changed & 0x18) {
        write_and_notify<uint8_t>(p, 0, 16, (value >> 3) & 3);
        base.handWheelStep = load_shared(p.m.handWheelStep);
    }
    if (changed & 0xE0) {
        // Three bits read as a signed number, -4 to 3.
        const int axis = ((value >> 5) & 7) - ((value & 0x80) ? 8 : 0) + 1;
        // After the added 1 the axis runs from -3 to 4, and the cast wraps negatives into the
        // byte: bits 000 give 1, 111 give 0, and 100 give -3, sent as 253.
        write_and_notify<uint8_t>(p, 0, 14, static_cast<uint8_t>(axis));
        base.handWheelAxis = load_shared(p.m.handWheelAxis);
    }
}

// The bit number serves as the item id, so a change of 0x05 reports items 0 and 2.
void notify_bits(PollContext& p, uint8_t changed, int cls, int sub, int index) {
    for (int bit = 0; bit < 8; ++bit)
        if ((changed >> bit) & 1) p.notify(cls, bit, sub, index);
}

void channel_commands(PlcView& v) {
    PollContext& p = v.p;
    NCChannelRecord& c = p.c();
    // These two bytes are only reported to the host; nothing is written for them.
    for (int k : {1, 2}) notify_bits(p, v.take(k), 3, 2, k);
    if (v.take(8)) {
        p.m.plcCommand8Copy = v.c(8);
        p.notify(0, 17);
    }
    if (v.take(9)) {
        p.m.enableSelect = v.c(9);
        p.notify(0, 18);
    }
    uint8_t rose = 0;
    const uint8_t changed = v.take(10, rose);
    if (!changed) return;
    // Bit 4 is held by the PLC while it has a request in hand, and poll_requests tests the same
    // bit before serving one itself.
    const bool taken = v.c(10) & 0x10;
    if (rose & 1) poll_execute(1, 80);
    if (rose & 2) poll_execute(1, 62);
    if (rose & 4) poll_execute(1, 79);
    // Bit 3 reports the request as done. If the PLC had not taken it over, it is acknowledged at
    // once. Otherwise the request is cleared and the acknowledgement waits until bit 4 drops.
    if (rose & 8) {
        p.s.plcRequest = false;
        if (!taken) {
            poll_execute(1, 50);
        } else {
            store_shared(c.requestKind, 0);
            store_shared(c.requestCode, 0);
            p.s.pendingAcknowledge = true;
        }
    }
    if (rose & 0x10) {
        // In a byte, subtracting 0x80 flips the top bit: kind 1 becomes 129. That is outside the 1
        // to 127 which poll_requests notes as a new request.
        store_shared(c.requestKind, static_cast<uint8_t>(load_shared(c.requestKind) - 0x80));
        // Clearing plcRequest here keeps poll_requests from serving a request the PLC has just
        // taken over.
        p.s.plcRequest = false;
    } else if (p.s.pendingAcknowledge && !taken) {
        p.s.pendingAcknowledge = false;
        poll_execute(1, 50);
    }
    for (int bit : {6, 7})
        if ((changed >> bit) & 1) p.notify(3, bit, 2, 10);
}

// Sends the whole byte as the item's value. The baseline is read back from the image field, so it
// holds whatever the write made of the byte.
template <typename T>
void byte_item(PlcView& v, int k, int id, T& field, T& baseField) {
    if (!v.take(k)) return;
    write_and_notify<T>(v.p, 1, id, static_cast<T>(v.c(k)));
    baseField = load_shared(field);
}

void channel_bytes(PlcView& v) {
    NCChannelRecord& c = v.p.c();
    NCChannelRecord& b = v.p.cb();
    byte_item<int32_t>(v, 11, 49, c.requestCode, b.requestCode);
    byte_item<uint8_t>(v, 12, 51, c.requestKind, b.requestKind);
    byte_item<uint8_t>(v, 13, 18, c.currentTool, b.currentTool);
    byte_item<uint8_t>(v, 14, 20, c.toolNumber, b.toolNumber);
    byte_item<uint8_t>(v, 17, 33, c.feedOverride, b.feedOverride);
    byte_item<uint8_t>(v, 18, 72, c.rapidOverride, b.rapidOverride);
    byte_item<uint8_t>(v, 19, 96, c.spindleOverride, b.spindleOverride);
    // The jog override has no baseline to update here, so the value read back goes into a
    // throw-away.
    uint8_t jog = 0;
    byte_item<uint8_t>(v, 49, 35, c.jogOverride, jog);
}

struct BitItem {
    int bit, cls, id, index;
    uint8_t* field = nullptr;  // the image field the item shows, and its baseline
    uint8_t* baseField = nullptr;
};

// The byte is taken once for the whole list, so all items of byte k belong in a single call; a
// second call would see no change. Bits without an entry are dropped.
void bit_items(PlcView& v, int k, std::initializer_list<BitItem> items) {
    const uint8_t changed = v.take(k);
    for (const BitItem& item : items) {
        if (!((changed >> item.bit) & 1)) continue;
        const uint8_t value = (v.c(k) >> item.bit) & 1;
        // This item is written as four bytes, unlike the one-byte flags around it.
        if (item.cls == 1 && item.id == 118)
            write_and_notify<int32_t>(v.p, 1, 118, value);
        else
            write_and_notify<uint8_t>(v.p, item.cls, item.id, value, item.index);
        if (item.field) *item.baseField = load_shared(*item.field);
    }
}

void switch_bits(PlcView& v) {
    NCChannelRecord& c = v.p.c();
    NCChannelRecord& b = v.p.cb();
    bit_items(v, 15,
              {{0, 1, 30, 0, &c.dryRun, &b.dryRun},
               {1, 1, 59, 0, &c.optionalBlockSkip, &b.optionalBlockSkip},
               {2, 1, 60, 0, &c.optionalStop, &b.optionalStop},
               {3, 1, 32, 0, &c.feedHold, &b.feedHold},
               {4, 1, 86, 0, &c.resumeAfterSkip, &b.resumeAfterSkip},
               {5, 1, 108, 0}});
    bit_items(v, 16, {{0, 1, 42, 0}, {1, 1, 43, 0}, {2, 1, 44, 0}});
    bit_items(v, 29, {{0, 1, 112, 0}, {1, 1, 114, 0}, {2, 1, 118, 0}});
    bit_items(v, 50, {{0, 2, 44, 1}, {1, 2, 44, 2}, {2, 2, 44, 3}, {3, 2, 44, 4}, {4, 2, 44, 5}, {5, 2, 44, 6}});
    // Bits 0 to 5 address axes 1 to 6, while bit 7 addresses index 0. Bit 6 has no item.
    bit_items(
        v, 51,
        {{0, 2, 15, 1}, {1, 2, 15, 2}, {2, 2, 15, 3}, {3, 2, 15, 4}, {4, 2, 15, 5}, {5, 2, 15, 6}, {7, 2, 15, 0}});
    bit_items(v, 79, {{0, 2, 65, 1}, {1, 2, 65, 2}, {2, 2, 65, 3}, {3, 2, 65, 4}, {4, 2, 65, 5}, {5, 2, 65, 6}});
}

// Two bits of the spindle byte: 0, 1, 2 set the state; both set keep the
// direction of the bit that rose.
void spindle_pair(PollContext& p, uint8_t value, uint8_t rose) {
    uint8_t state = value;
    // Going from 1 to 3 gives 2, since bit 1 is the one that rose. If both rise in the same poll,
    // bit 0 wins and the state is 1.
    if (value == 3) state = (rose & 1) ? 1 : ((rose & 2) ? 2 : 0);
    if (value == 3 && state == 0) return;
    write_and_notify<uint8_t>(p, 1, 98, state);
    p.cb().spindleState = load_shared(p.c().spindleState);
}

void spindle_byte(PlcView& v) {
    PollContext& p = v.p;
    NCChannelRecord& c = p.c();
    uint8_t rose = 0;
    const uint8_t changed = v.take(20, rose);
    const uint8_t value = v.c(20);
    if (changed & 3) spindle_pair(p, value & 3, rose & 3);
    // The second pair also brings the PLC's speed, sent before the state. It is skipped when the
    // whole part of the difference is 0: 1000.9 against 1000 writes nothing, 1002 does.
    if (changed & 0xC) {
        if ((value & 0xC) && std::fabs(std::trunc(c.spindleSpeed - c.plcSpindleSpeed)) >= 1)
            write_and_notify<double>(p, 1, 95, c.plcSpindleSpeed);
        spindle_pair(p, (value >> 2) & 3, (rose >> 2) & 3);
    }
    // The same item, 2/15 at index 6, is also driven by bit 5 of byte 51.
    if (changed & 0x10) write_and_notify<uint8_t>(p, 2, 15, (value >> 4) & 1, 6);
}

// Bytes 25 to 28 form one number, lowest byte first: 0x10, 0x27, 0, 0 is 10000. All four are
// compared together, so a change across several bytes makes one write.
void parts_count(PlcView& v) {
    int32_t now = 0, was = 0;
    for (int i = 0; i < 4; ++i) {
        now |= static_cast<int32_t>(v.c(25 + i)) << (8 * i);
        was |= static_cast<int32_t>(v.was.commands[25 + i]) << (8 * i);
        v.was.commands[25 + i] = v.c(25 + i);
    }
    if (now == was) return;
    write_and_notify<int32_t>(v.p, 1, 61, now);
    v.p.cb().partsCount = load_shared(v.p.c().partsCount);
}

void axis_commands(PlcView& v) {
    const struct { int k, id; } executes[] = {{52, 21}, {54, 38}, {55, 36}, {56, 35}};
    for (const auto& e : executes) {
        // Saved before take overwrites the baseline, because the falling bits below are worked out
        // from it.
        const uint8_t old = v.was.commands[e.k];
        uint8_t rose = 0;
        const uint8_t changed = v.take(e.k, rose);
        // Bit 7 of the home byte is the item of index 0, written (not
        // executed) whichever way it changed.
        if (e.k == 52 && (changed & 0x80))
            write_and_notify<uint8_t>(v.p, 2, 21, static_cast<uint8_t>(v.was.commands[52] >> 7));
        const uint8_t fell = static_cast<uint8_t>(old & ~v.c(e.k));
        for (int bit = 0; bit < 6; ++bit) {
            if ((rose >> bit) & 1) poll_execute(2, e.id, bit + 1);
            // Releasing a jog bit executes item 38 for that axis only when its jog increment is
            // practically zero. With an increment set, the release does nothing.
            if ((e.k == 55 || e.k == 56) && ((fell >> bit) & 1) && std::fabs(v.p.m.axes[bit].jogIncrement) < 1e-8)
                poll_execute(2, 38, bit + 1);
        }
    }
    if (v.take(53)) {
        // The byte is an index, so 3 selects 0.01. Values above 6 are taken into the baseline but
        // write nothing.
        static constexpr double kSteps[] = {0, 0.001, 0.01, 0.1, 1, 10, 100};
        if (const uint8_t step = v.c(53); step <= 6) write_and_notify<double>(v.p, 2, 37, kSteps[step]);
    }
}

int32_t data_int(const PlcDataImage& d, int offset) {
    int32_t value = 0;
    // An offset whose four bytes would not fit in the data gives 0. The copy also allows offsets
    // that are not aligned for an int32_t.
    if (offset >= 0 && offset + 4 <= static_cast<int>(sizeof d.data)) std::memcpy(&value, d.data + offset, 4);
    return value;
}

// A rising bit in byte 57, 58 or 59 starts a move of that axis. Byte 57 gives a position to reach,
// 58 a distance, and 59 the same distance reversed.
void positioning(PlcView& v) {
    static constexpr int32_t kMoveRegister[] = {0, 1, 2, 3, 503, 31};
    PollContext& p = v.p;
    for (int k : {57, 58, 59}) {
        uint8_t rose = 0;
        v.take(k, rose);
        for (int i = 0; i < kAxisRecords; ++i) {
            if (!((rose >> i) & 1)) continue;
            // The command byte holds an offset into the PLC data, not the target itself. Byte 57
            // takes its offsets from bytes 60 to 65; the other two share 70 to 75.
            const int32_t target = data_int(v.now, v.c(k == 57 ? 60 + i : 70 + i));
            // For byte 57 the distance is the target less the present position in 1/10000 units:
            // target 250000 at position 10.5 gives 250000 - 105000 = 145000.
            NCAxisRecord& axis = p.m.axes[i];
            int32_t value = target;
            if (k == 57)
                value = static_cast<int32_t>(std::trunc(target - load_shared(axis.machinePosition) * 10000));
            else if (k == 59)
                value = -target;
            p.b.write_register(0, 0, 1);
            p.b.write_register(1, kMoveRegister[i], value);
            // The image and the PLC status get the same state, and the cycle counter records when
            // the move was set off.
            store_shared(axis.motionState, 6);
            store_shared(v.now.status[40 + i], 6);
            store_shared(axis.moveCycle, load_shared(p.m.commCycleCounter));
        }
    }
}

// Slot k has its command and status at byte 200 + k and ten data bytes from 1000 + 10 * k: four of
// address, then four of value. Slot 3 has its address at 1030 and its value at 1034. The PLC must
// fill these before it raises a command bit.
void request_slots(PlcView& v) {
    for (int k = 0; k < 50; ++k) {
        uint8_t rose = 0;
        if (!v.take(200 + k, rose)) continue;
        // Setting the command back to 0 clears the status, which readies the slot for its next
        // request.
        if (v.c(200 + k) == 0) {
            store_shared(v.now.status[200 + k], 0);
            continue;
        }
        const uint8_t* a = v.now.data + 1000 + 10 * k;
        const ItemAddress address{a[0], a[1], a[2], a[3]};
        uint8_t* value = v.now.data + 1004 + 10 * k;
        // The bits are served in this order, so a command of 3 queries the item first and then
        // reads the result in the same poll.
        if (rose & 1) ItemQuery(address);
        if (rose & 2) {
            // Starting from 0 leaves the unused bytes of a narrower item at 0. When the read
            // fails, the slot keeps its old value.
            int32_t read = 0;
            if (ItemRead(address, &read, sizeof read) == NC_OK) std::memcpy(value, &read, sizeof read);
        }
        if (rose & 4) {
            int32_t written = 0;
            std::memcpy(&written, value, sizeof written);
            ItemWrite(address, &written, sizeof written);
        }
        if (rose & 8) ItemExecute(address);
        // A status of 1 says the slot was handled, not that the item calls succeeded.
        store_shared(v.now.status[200 + k], 1);
    }
}

}  // namespace

// Needs b.plc to exist. The baseline lives in the broker and lasts from poll to poll; it starts as
// a new image, not a copy of the live data, so command bits already set at the first poll count as
// rising.
void poll_plc(PollContext& p) {
    Broker& b = p.b;
    if (!b.plcBaseline) b.plcBaseline = std::make_unique<PlcDataImage>();
    PlcView v{p, b.plc->data, *b.plcBaseline};
    square_waves(v);
    system_byte(v);
    channel_commands(v);
    channel_bytes(v);
    switch_bits(v);
    spindle_byte(v);
    parts_count(v);
    axis_commands(v);
    positioning(v);
    request_slots(v);
}

}  // namespace nolvex
