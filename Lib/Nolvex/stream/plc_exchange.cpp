// The soft PLC's side of each cycle: controller inputs (ORed with the forced
// ones) into the I area, the NC status into the S area, the command bytes and
// the datagram header back out.
#include <cmath>

#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/plc/plc_operands.h"
#include "Lib/Nolvex/stream/comm_thread.h"
#include "Lib/Nolvex/stream/status_fields.h"

namespace nolvex {

namespace {

using plc::load_byte;
using plc::store_byte;

// Each controller byte is ORed with its forced byte, so forcing can switch an input on but never
// off. The mask applies to input byte 3 alone and before the OR, so a forced bit there gets
// through it: value 0x0F, mask 0xF0 and forced 0x01 store 0x01.
void copy_inputs(PlcDataImage& d, const ControllerStatus& s, uint8_t mask) {
    auto take = [&](int first, size_t from, int count) {
        for (int i = 0; i < count; ++i) {
            uint8_t value = s[from + i];
            if (first + i == 3) value &= mask;
            store_byte(d.inputs[first + i], value | load_byte(d.forcedInputs[first + i]));
        }
    };
    take(0, kStatusInputs, 8);
    take(50, 88, 12);
    take(90, 100, 12);
}

// Packs the flags from bit 0 upwards in list order, so {true, false, true} gives 5. The list order
// is the bit layout of the status byte, and the result has room for eight flags.
uint8_t bits(std::initializer_list<bool> flags) {
    uint8_t value = 0;
    int bit = 0;
    for (bool f : flags) value |= static_cast<uint8_t>(f) << bit++;
    return value;
}

// The host's item writes change these fields while this thread reads them.
void write_status_area(const Broker& b, const ChannelLink& l, const ControllerStatus& s, PlcDataImage& d) {
    const NCSharedMemory& m = *b.image;
    const NCChannelRecord& c = m.channels[0];
    uint8_t* S = d.status;
    // The image counts hand wheel axes from 1 and the status byte from 0. Axis 3 becomes 2 and
    // lands in bits 5-7 as 0x40; a stored 0 wraps to 7 and gives 0xE0.
    const uint8_t wheelAxis = static_cast<uint8_t>((load_shared(m.handWheelAxis) - 1) & 0x07);
    store_byte(S[0], bits({load_shared(m.eStop) != 0, load_shared(m.resetPending) != 0, load_shared(m.handWheelOn) != 0,
                           load_shared(m.handWheelStep) != 0}) |
                         static_cast<uint8_t>(wheelAxis << 5));
    // An emergency stop also sets bit 7, even when the path feed is zero.
    const bool moving = status_float(s, kStatusPathFeed) != 0 || load_shared(m.eStop);
    store_byte(S[2], static_cast<uint8_t>((moving ? 0x80 : 0) | (l.ready.load() ? 1 : 0)));
    store_byte(S[8], load_shared(m.hostToPlcByte8));
    store_byte(S[9], load_shared(m.hostToPlcByte9));
    store_byte(S[10], load_shared(c.channelState));
    store_byte(S[11], static_cast<uint8_t>(load_shared(c.requestCode)));
    store_byte(S[12], load_shared(c.requestKind));
    store_byte(S[15], bits({load_shared(c.dryRun) != 0, load_shared(c.optionalBlockSkip) != 0,
                            load_shared(c.optionalStop) != 0, load_shared(c.feedHold) != 0,
                            load_shared(c.resumeAfterSkip) != 0, load_shared(c.jogFeedSelect) != 0}));
    store_byte(S[16],
               static_cast<uint8_t>(
                   bits({load_shared(c.mBypass) != 0, load_shared(c.sBypass) != 0, load_shared(c.tBypass) != 0}) << 5));
    store_byte(S[17], load_shared(c.feedOverride));
    store_byte(S[18], load_shared(c.rapidOverride));
    store_byte(S[19], load_shared(c.spindleOverride));
    // States 0 to 2 go out as they are; the positioning state 3 set by decode_enables becomes
    // 0x10.
    store_byte(S[20], load_shared(c.spindleState) < 3 ? load_shared(c.spindleState) : 0x10);
    const auto speed = static_cast<int32_t>(load_shared(c.spindleSpeed));
    const auto value = static_cast<int32_t>(load_shared(c.spindleValue));
    // Speed and value go out as 16 bits, low byte first: 1500 (0x05DC) is stored as 0xDC, 0x05.
    // Higher bits are dropped.
    store_byte(S[21], speed & 0xFF);
    store_byte(S[22], (speed >> 8) & 0xFF);
    store_byte(S[23], value & 0xFF);
    store_byte(S[24], (value >> 8) & 0xFF);
    for (int i = 0; i < 4; ++i) store_byte(S[25 + i], static_cast<uint8_t>(load_shared(c.partsCount) >> (8 * i)));
    store_byte(S[29], bits({load_shared(c.inclinedAxisOn) != 0, load_shared(c.bank3Register61) != 0}));
    // One bit per axis record, bit k for record k. Records 0-3 fill all four masks; record 5 is
    // added below to the enabled and homing masks only, and record 4 has no bit.
    uint8_t item44 = 0, enabled = 0, homing = 0, unforced = 0;
    for (int k = 0; k < 4; ++k) {
        store_byte(S[30 + k], load_shared(m.axes[k].limitState));
        store_byte(S[40 + k], load_shared(m.axes[k].motionState));
        item44 |= static_cast<uint8_t>((load_shared(m.axes[k].item44Value) != 0) << k);
        enabled |= static_cast<uint8_t>((load_shared(m.axes[k].driveEnabled) != 0) << k);
        homing |= static_cast<uint8_t>((load_shared(m.axes[k].homingRequested) != 0) << k);
        unforced |= static_cast<uint8_t>((load_shared(m.axes[k].forceEnabled) != 1) << k);
    }
    enabled |= static_cast<uint8_t>((load_shared(m.axes[5].driveEnabled) != 0) << 5);
    homing |= static_cast<uint8_t>((load_shared(m.axes[5].homingRequested) != 0) << 5);
    store_byte(S[49], load_shared(c.jogOverride));
    store_byte(S[50], item44);
    store_byte(S[51], enabled);
    store_byte(S[52], homing);
    store_byte(S[53], std::fabs(load_shared(m.axes[0].jogIncrement)) > 1e-7 ? 1 : 0);
    store_byte(S[58], unforced);
}

}  // namespace

void exchange_plc_bytes(Broker& b, ChannelLink& l, const ControllerStatus& s) {
    if (!b.plc) return;
    NCSharedMemory& m = *b.image;
    PlcDataImage& d = b.plc->data;
    copy_inputs(d, s, l.inputMask.load());
    const int32_t run = load_shared(b.plc->runFlag);
    // During start-up plcEnabled keeps its value, whatever the run flag says.
    if (!b.startUp) store_shared(m.plcEnabled, run != 0);
    store_shared(m.plcState, static_cast<uint8_t>(load_shared(b.plc->state)));
    // These slots are what check_restart compares with its saved copy, so they are refreshed even
    // while the PLC is not running.
    for (int i = 0; i < 10; ++i) store_shared(m.channels[0].mCodeSlots[i], load_byte(d.commands[30 + i]));
    // With the PLC stopped the S area keeps the bytes of the last running cycle.
    if (run) write_status_area(b, l, s, d);
    std::array<uint8_t, 3> header{};
    for (int i = 0; i < 3; ++i) {
        header[i] = load_byte(d.outputs[i]) | load_byte(d.forcedOutputs[i]);
        store_shared(m.outputHeader[i], header[i]);
    }
    // The header goes to the bridge only when a byte changed. headerSent forces the first one out
    // even if it happens to equal lastHeader.
    if (!l.headerSent || header != l.lastHeader) {
        b.bridge.header(header.data());
        l.lastHeader = header;
        l.headerSent = true;
    }
}

}  // namespace nolvex
