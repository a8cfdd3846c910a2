// Class 0: the items of the whole controller link.
#include "Lib/Nolvex/items/item_patterns.h"
#include "Lib/Nolvex/items/item_values.h"
#include "Lib/Nolvex/items/register_items.h"
#include "Lib/Nolvex/items/system_steps.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/stream/comm_thread.h"
#include "Lib/Nolvex/stream/tracking.h"
#include "platform/time/clock.h"

namespace nolvex {

namespace {

// Answers item requests addressed to the controller as a whole, such as emergency stop, hand
// wheel, PLC and identity texts. ServeSystemItem checks the address and picks a helper by id. The
// hand-wheel step and axis helpers refresh the shared image from a register on a query, and on a
// write change the image only once the register write is done. Switches such as communication and
// emergency stop run an action on a write and serve other operations from an image field.
// Emergency stop, hand wheel and operation mode all end in register 0/0, so the guards in one
// protect the value set by another.
constexpr uint8_t kLastSystemItem = 30;

// A null query makes NC_OP_QUERY succeed without touching the text. Writes are refused here, so an
// item with a writable text must catch its write before calling.
int32_t text_item(const NCObjectAddress& a, void* data, const char* text, int32_t (*query)(Broker&), Broker& b) {
    switch (a.op) {
    case NC_OP_QUERY: return query ? query(b) : NC_OK;
    case NC_OP_READ: put_text(data, text); return NC_OK;
    default: return NC_ERR_OPERATION;
    }
}

int32_t ready_query(Broker& b) {
    int32_t value = 0;
    // If the register query is not done, the image keeps its old values and only the status goes
    // back.
    const RegisterResult r = query_register(b, 0, 61, value, Strictness::FollowLink);
    if (!r.done) return r.status;
    NCSharedMemory& m = *b.image;
    store_shared(m.controllerReady, value != 0);
    if (value == 0) {
        // A controller that is not ready also moves the channel state. The state is sampled once,
        // so both tests judge the same value: 2, 3 and 5 become stopped, searching becomes 1,
        // other states stay.
        const uint8_t state = channel_state(b);
        if (state == 2 || state == 3 || state == 5)
            store_shared(m.channels[0].channelState, kChannelStopped);
        else if (state == kChannelSearching)
            store_shared(m.channels[0].channelState, 1);
    }
    return NC_OK;
}

int32_t communication(Broker& b, uint8_t on) {
    if (on) {
        start_comm_thread(b);
        return NC_OK;
    }
    // 0/1 is cleared before the thread is stopped, and only while the link counts as connected.
    // The result of the write is not used, so switching off reports NC_OK either way.
    if (load_shared(b.image->connected)) b.write_register(0, 1, 0);
    stop_comm_thread(b);
    return NC_OK;
}

// Switching on writes 4 to 0/0, the value ResetController reads back to see whether the stop still
// holds. Switching off lets SyncControllerEnable replace it by 0 or 1 according to enableSelect,
// then writes 1 to 0/1.
int32_t emergency_stop(Broker& b, uint8_t on) {
    if (on) {
        if (!b.write_register(0, 0, 4)) return NC_ERR_LINK;
        ResetAxisStates(b);
        return NC_OK;
    }
    SyncControllerEnable(b);
    // With the PLC enabled and its command byte 1 nonzero, 0/1 is left alone and the axis states
    // are not reset. ResetController makes the same check.
    if (load_shared(b.image->plcEnabled) && b.plc && load_shared(b.plc->data.commands[1]) != 0) return NC_OK;
    if (!b.write_register(0, 1, 1)) return NC_ERR_LINK;
    ResetAxisStates(b);
    return NC_OK;
}

int32_t hand_wheel(Broker& b, uint8_t on) {
    // Under emergency stop the request is accepted without a write, because 3 or 1 in 0/0 would
    // replace the 4 that holds the stop.
    if (load_shared(b.image->eStop)) return NC_OK;
    if (!b.write_register(0, 0, on ? 3 : 1)) return NC_ERR_LINK;
    ResetAxisStates(b);
    b.link->hold1.store(true);
    return NC_OK;
}

// The index is the step code kept in the image, the value is what register 0/21 holds: code 2 goes
// with 100.
constexpr int32_t kStepValues[] = {1, 10, 100, 1000};

int32_t hand_wheel_step(Broker& b, const NCObjectAddress& a, void* data) {
    uint8_t& step = b.image->handWheelStep;
    if (a.op == NC_OP_QUERY) {
        int32_t value = 0;
        const RegisterResult r = query_register(b, 0, 21, value, Strictness::FollowLink);
        // A register value outside the table, such as 50, leaves the last step in place, and the
        // status is still that of the query.
        for (uint8_t code = 0; r.done && code < 4; ++code) {
            if (kStepValues[code] == value) step = code;
        }
        return r.status;
    }
    if (a.op == NC_OP_WRITE) {
        const uint8_t code = take<uint8_t>(data);
        // This check also bounds the index into kStepValues.
        if (code > 3) return NC_ERR_VALUE_0016;
        const RegisterResult r = write_register_item(b, 0, 21, kStepValues[code], Strictness::FollowLink);
        if (r.done) step = code;
        return r.status;
    }
    return held_item(a, data, step, false);
}

int32_t hand_wheel_axis(Broker& b, const NCObjectAddress& a, void* data) {
    uint8_t& axis = b.image->handWheelAxis;
    if (a.op == NC_OP_QUERY) {
        int32_t value = 0;
        const RegisterResult r = query_register(b, 0, 20, value, Strictness::FollowLink);
        if (r.done) axis = static_cast<uint8_t>(value + 1);
        return r.status;
    }
    if (a.op == NC_OP_WRITE) {
        const uint8_t code = take<uint8_t>(data);
        // Code 0 sends bit 31 alone and code n sends bit n - 1, so 3 gives 4. The mask keeps the
        // shift within 0 to 31 for any byte the caller passes.
        const int32_t bits = code == 0 ? INT32_MIN : static_cast<int32_t>(1u << ((code - 1) & 31));
        const RegisterResult r = write_register_item(b, 0, 20, bits, Strictness::FollowLink);
        if (r.done) axis = code;
        return r.status;
    }
    return held_item(a, data, axis, false);
}

int32_t operation_mode(Broker& b, uint8_t value) {
    // Stored first because SyncControllerEnable reads it to choose the value for 0/0. Under
    // emergency stop the choice is only recorded, and emergency_stop applies it when the stop is
    // switched off.
    b.image->enableSelect = value;
    ResetAxisStates(b);
    if (load_shared(b.image->eStop)) return NC_OK;
    return SyncControllerEnable(b) ? NC_OK : NC_ERR_LINK;
}

int32_t plc_enable(Broker& b, const NCObjectAddress& a, void* data) {
    NCSharedMemory& m = *b.image;
    switch (a.op) {
    case NC_OP_QUERY: {
        int32_t value = 0;
        const RegisterResult r = query_register(b, 8, 1, value, Strictness::FollowLink);
        if (r.done) store_shared(m.plcEnabled, value != 0);
        return r.status;
    }
    // A read reports whether the PLC is running, not the plcEnabled switch that a query refreshes.
    // Without a PLC it gives 0.
    case NC_OP_READ: put<uint8_t>(data, b.plc && load_shared(b.plc->runFlag) != 0); return NC_OK;
    case NC_OP_WRITE: {
        const uint8_t value = take<uint8_t>(data);
        // Until the start-up ends the switch is only recorded; the end of
        // start-up starts or stops the PLC by it.
        if (b.startUp)
            store_shared(m.plcEnabled, value);
        else if (value)
            start_plc(b.plc);
        else
            stop_plc(b.plc);
        // The status covers the register write alone; by now the switch is recorded or the PLC
        // start or stop has been called.
        return write_register_item(b, 8, 1, value, Strictness::FollowLink).status;
    }
    default: return NC_ERR_OPERATION;
    }
}

// Queries and writes succeed without effect. With int32 false a read succeeds too, but leaves the
// caller's buffer as it was.
int32_t zero_item(const NCObjectAddress& a, void* data, bool int32) {
    if (a.op == NC_OP_EXECUTE) return NC_ERR_OPERATION;
    if (a.op == NC_OP_READ) {
        if (int32) put<int32_t>(data, 0);
    }
    return NC_OK;
}

int32_t write_only(const NCObjectAddress& a, void* data, int32_t (*action)(Broker&, uint8_t), Broker& b,
                   uint8_t& field) {
    // The action alone decides what a write changes; the field is not set here.
    if (a.op == NC_OP_WRITE) return action(b, take<uint8_t>(data));
    return held_item(a, data, field, false);
}

}  // namespace

int32_t ServeSystemItem(Broker& b, const NCObjectAddress& a, void* data) {
    if (a.sub != 0) return NC_ERR_SUB;
    if (a.index != 0) return NC_ERR_INDEX;
    // With larger ids refused, the default branch below can only be item 30.
    if (a.id > kLastSystemItem) return NC_ERR_ID;
    NCSharedMemory& m = *b.image;
    if (a.op == NC_OP_EXECUTE && a.id != 6) return NC_ERR_OPERATION;
    switch (a.id) {
    case 0:
        if (a.op == NC_OP_QUERY) return ready_query(b);
        return a.op == NC_OP_WRITE ? NC_OK : held_item(a, data, m.controllerReady, false);
    case 1: return held_item(a, data, m.connected, false);
    case 2: return write_only(a, data, communication, b, m.commThreadRunning);
    case 3: return register_item(b, a, data, m.bank8Register33, {8, 33});
    case 4:
        if (a.op == NC_OP_QUERY) {
            int32_t tag = 0;
            const RegisterResult r = query_register(b, 0, 99, tag, Strictness::FollowLink);
            // The register's four bytes are the text itself, copied in memory order without
            // conversion.
            if (r.done) std::memcpy(m.protocolTag, &tag, 4);
            return r.status;
        }
        return text_item(a, data, m.protocolTag, nullptr, b);
    case 5: return zero_item(a, data, false);
    case 6: return a.op == NC_OP_EXECUTE ? ResetController(b) : NC_ERR_OPERATION;
    case 7: return held_item(a, data, m.openMark, false);
    case 8: return text_item(a, data, m.controllerIdentity, QueryIdentity, b);
    case 9:
        if (a.op == NC_OP_WRITE) return NC_ERR_OPERATION;
        return register_item(b, a, data, m.openCount, {8, 32});
    case 10: return held_item(a, data, m.hostToPlcByte8, true);
    case 11: return text_item(a, data, m.firmwareVersion, QueryFirmware, b);
    case 12: return register_item(b, a, data, m.extraAxisCount, {8, 7});
    case 13: return write_only(a, data, emergency_stop, b, m.eStop);
    case 14: return hand_wheel_axis(b, a, data);
    case 15: return write_only(a, data, hand_wheel, b, m.handWheelOn);
    case 16: return hand_wheel_step(b, a, data);
    case 17: return held_item(a, data, m.plcCommand8Copy, true);
    case 18: return write_only(a, data, operation_mode, b, m.enableSelect);
    case 19: return plc_enable(b, a, data);
    case 20:
        // For this write, data holds a pointer to the path text, not the characters.
        if (a.op == NC_OP_WRITE) return LoadPlcProgram(b, take<const char*>(data));
        return text_item(a, data, m.plcProgramPath, nullptr, b);
    case 21:
        if (a.op == NC_OP_WRITE) return NC_ERR_OPERATION;
        if (a.op == NC_OP_READ) put<uint8_t>(data, b.plc ? static_cast<uint8_t>(load_shared(b.plc->state)) : 0);
        return NC_OK;
    case 22: return held_item(a, data, m.hostToPlcByte9, true);
    case 23: return register_item(b, a, data, m.bank3Register53, {3, 53});
    case 24: return register_item(b, a, data, m.bank3Register63, {3, 63});
    case 25: return register_item(b, a, data, b.systemValue25, {3, 54});
    case 26:
    case 27: return zero_item(a, data, true);
    case 28: return register_item(b, a, data, m.bank3Register38, {3, 38});
    case 29: return register_item(b, a, data, m.bank3Register39, {3, 39});
    default: return register_item(b, a, data, m.bank3Register40, {3, 40});
    }
}

}  // namespace nolvex
