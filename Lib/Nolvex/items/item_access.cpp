/*
 * Passes the host's item calls to ServeRequest as a narrowed address plus a zeroed 8-byte buffer
 * that carries the value in, the result out, or a pointer for a text. Two paths skip the request:
 * executing system item 6 only raises a flag in the shared image for later, and channel items 7
 * and 8 have their letters read and written directly in channel 0. Character reads of texts fetch
 * the pointer through ItemRead and then pick one byte.
 */
#include "Lib/Nolvex/items/item_access.h"

#include <cstring>

#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/model/object_model.h"
#include "platform/time/clock.h"

namespace nolvex {

namespace {

constexpr int kReconnectTries = 3;
constexpr uint32_t kReconnectPauseMs = 1000;
constexpr int32_t kPositionOutOfRange = 11;
constexpr int kLetterSlots = 23;
constexpr int kMCodeSlots = 10;

NCObjectAddress address_of(int32_t op, ItemAddress a) {
    return {op, static_cast<uint8_t>(a.cls), static_cast<uint8_t>(a.id), static_cast<uint8_t>(a.sub),
            static_cast<uint8_t>(a.index)};
}

int32_t request(int32_t op, ItemAddress a, uint8_t (&buffer)[8]) { return ServeRequest(address_of(op, a), buffer); }

void notify(ItemAddress a) {
    if (BrokerNotifyProc proc = broker().notify) proc(a.cls, a.id, a.sub, a.index);
}

// Item 0/6 from the host: reconnect, refuse while the controller holds its
// emergency stop, and leave the reset itself to the host poll.
int32_t deferred_reset() {
    Broker& b = broker();
    if (!b.image) return 1;
    NCSharedMemory& m = *b.image;
    // Allows three connect attempts with a second's pause after each; if the flag is still clear
    // after the third, this returns 0 and no reset is requested.
    for (int tries = 0; !load_shared(m.connected); ++tries) {
        if (tries == kReconnectTries) return 0;
        b.bridge.connect(b.connected());
        platform::sleep_ms(kReconnectPauseMs);
    }
    // The stop is cleared by writing 1 to register 0/0, and the mode read back 10 ms later
    // decides: 4 refuses the reset. A failed read ends it only if the link is down.
    if (load_shared(m.eStop)) {
        b.write_register(0, 0, 1);
        platform::sleep_ms(10);
        int32_t mode = 0;
        if (!b.read_register(0, 0, mode)) {
            if (!load_shared(m.connected)) return NC_ERR_LINK;
        } else if (mode == 4) {
            return NC_ERR_ESTOP;
        }
    }
    store_shared(m.resetPending, 1);
    return 0;
}

// Items whose read hands out a text pointer; any other value is never taken
// as an address.
bool is_text_item(ItemAddress a) {
    switch (a.cls) {
    case NC_CLASS_SYSTEM: return a.id == 4 || a.id == 8 || a.id == 11 || a.id == 20;
    case NC_CLASS_CHANNEL: return a.id == 52 || a.id == 85;  // program path, search text
    case NC_CLASS_AXIS: return a.id == 7;                    // axis name
    case NC_CLASS_GCODE_ERROR: return a.id == 2 || a.id == 4;
    case NC_CLASS_PARAMETER: return a.id == 0 || a.id == 52;  // sub-program folder, message extension
    default: return false;
    }
}

bool is_letter_item(ItemAddress a) { return a.cls == NC_CLASS_CHANNEL && (a.id == 7 || a.id == 8); }

// Item 8 takes positions 0 to 9. Item 7 has two ranges, 0 to 22 for a slot's code and 100 to 122
// for its flags, so position 105 reads the flags of slot 5.
int32_t read_letter(ItemAddress a, uint8_t* out, int32_t p) {
    const NCSharedMemory& m = *broker().image;
    if (a.id == 8) {
        if (p < 0 || p >= kMCodeSlots) return string_position_status();
        *out = load_shared(const_cast<uint8_t&>(m.channels[0].mCodeSlots[p]));
        return 0;
    }
    if (p >= 0 && p < kLetterSlots)
        *out = modal_string_code(m, p);
    else if (p >= 100 && p < 100 + kLetterSlots)
        *out = modal_string_flags(m, p - 100);
    else
        return string_position_status();
    return 0;
}

}  // namespace

int32_t ItemQuery(ItemAddress a) {
    uint8_t buffer[8] = {};
    return request(NC_OP_QUERY, a, buffer);
}

int32_t ItemExecute(ItemAddress a) {
    if (a.cls == NC_CLASS_SYSTEM && a.id == 6) return deferred_reset();
    uint8_t buffer[8] = {};
    return request(NC_OP_EXECUTE, a, buffer);
}

// The size must not exceed the 8 bytes of the buffer. The notification goes out whatever the
// status, so it does not prove that the value was accepted.
int32_t ItemWrite(ItemAddress a, const void* value, int size) {
    uint8_t buffer[8] = {};
    std::memcpy(buffer, value, static_cast<size_t>(size));
    const int32_t status = request(NC_OP_WRITE, a, buffer);
    notify(a);
    return status;
}

// The item receives the address of a local copy, cut to 259 characters, so the code serving the
// write must copy the text before this call returns.
int32_t ItemWriteText(ItemAddress a, const char* text) {
    char copy[260] = {};
    if (text) std::strncpy(copy, text, sizeof copy - 1);
    const char* pointer = copy;
    return ItemWrite(a, &pointer, sizeof pointer);
}

int32_t ItemRead(ItemAddress a, void* out, int size) {
    uint8_t buffer[8] = {};
    const int32_t status = request(NC_OP_READ, a, buffer);
    if (status == 0 && out) std::memcpy(out, buffer, static_cast<size_t>(size));
    return status;
}

int32_t ItemReadCharacter(ItemAddress a, uint8_t* out, int32_t p) {
    if (!broker().image) return NC_ERR_NOT_INITIALIZED;
    if (!out) return NC_ERR_OPERATION;
    if (is_letter_item(a)) return read_letter(a, out, p);
    if (!is_text_item(a)) return NC_ERR_OPERATION;
    const char* text = nullptr;
    const int32_t status = ItemRead(a, &text, sizeof text);
    if (status != 0) return status;
    // A position equal to the length is allowed and yields the terminating zero: a three-letter
    // text can be read at 0 to 3.
    if (!text || p < 0 || static_cast<size_t>(p) > std::strlen(text)) return kPositionOutOfRange;
    *out = static_cast<uint8_t>(text[p]);
    return 0;
}

// Stores into the slot without a request or a notification. Item 7 takes only code positions 0 to
// 22 here; the flag positions from 100 up are refused.
int32_t ItemWriteLetter(ItemAddress a, uint8_t value, int32_t p) {
    if (!broker().image) return NC_ERR_NOT_INITIALIZED;
    if (!is_letter_item(a)) return NC_ERR_OPERATION;
    NCChannelRecord& c = broker().image->channels[0];
    const int slots = a.id == 7 ? kLetterSlots : kMCodeSlots;
    if (p < 0 || p >= slots) return kPositionOutOfRange;
    store_shared(a.id == 7 ? c.modalCodes[p] : c.mCodeSlots[p], value);
    return 0;
}

}  // namespace nolvex
