// Class 1: the items of the machining channel.
#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/items/channel_actions.h"
#include "Lib/Nolvex/items/channel_control.h"
#include "Lib/Nolvex/items/item_patterns.h"
#include "Lib/Nolvex/stream/tracking.h"

namespace nolvex {

namespace {

// Has to grow together with the cases in serve_values, whose default branch serves id 126: an id
// added without its own case would be answered as that item.
constexpr uint8_t kLastChannelItem = 126;

using C = Conversion;

// For items that are commands: an operation other than execute is refused before the action runs,
// so reading or querying them cannot start anything.
int32_t execute_only(const NCObjectAddress& a, int32_t (*action)(Broker&), Broker& b) {
    return a.op == NC_OP_EXECUTE ? action(b) : NC_ERR_OPERATION;
}

// A query succeeds without asking the controller, since the text lives in shared memory; write and
// execute are refused.
int32_t text_view(const NCObjectAddress& a, void* data, const void* text) {
    if (a.op == NC_OP_READ) put_text(data, static_cast<const char*>(text));
    return a.op == NC_OP_QUERY || a.op == NC_OP_READ ? NC_OK : NC_ERR_OPERATION;
}

// A write of these items also holds the stream, so the next blocks are
// built with the new value.
int32_t holding(Broker& b, const NCObjectAddress& a, int32_t status) {
    if (a.op == NC_OP_WRITE && status == NC_OK) b.link->hold1.store(true);
    return status;
}

// The flag is set by the write itself whatever its status, so a write to an axis the machine lacks
// sets it too. ResetChannelModalState clears it, so targets have to be written after the program
// is selected.
int32_t search_target(Broker& b, const NCObjectAddress& a, int32_t status) {
    if (a.op == NC_OP_WRITE) b.link->searchBySequence.store(true);
    return status;
}

// Item 6: the register holds 1 or 2 for the item's 0 or 1.
int32_t value_6(Broker& b, const NCObjectAddress& a, void* data) {
    uint8_t& field = channel_of(b).bank3Register11Select;
    if (a.op == NC_OP_QUERY) {
        int32_t value = 0;
        const RegisterResult r = query_register(b, 3, 11, value, Strictness::FollowLink);
        if (!r.done) return r.status;
        // An out-of-range answer leaves the field as it was. Register values 0 and 1 both become
        // 0, and 2 becomes 1.
        if (value < 0 || value > 2) return NC_ERR_VALUE_1006;
        field = value == 2 ? 1 : 0;
        return NC_OK;
    }
    if (a.op == NC_OP_WRITE) {
        const uint8_t value = take<uint8_t>(data);
        if (value > 1) return NC_ERR_VALUE_1006;
        // A host value of 1 goes out as 2, and the field follows only when the register write was
        // done.
        const RegisterResult r = write_register_item(b, 3, 11, value + 1, Strictness::FollowLink);
        if (r.done) field = value;
        return r.status;
    }
    return read_only_item(a, data, field);
}

// A register item whose query and write map the value their own way.
template <typename T>
int32_t mapped(Broker& b, const NCObjectAddress& a, void* data, T& field, int32_t bank, int32_t number,
               T (*from)(int32_t), int32_t (*to)(T), Strictness strictness = Strictness::FollowLink) {
    if (a.op == NC_OP_QUERY) {
        int32_t value = 0;
        const RegisterResult r = query_register(b, bank, number, value, strictness);
        if (r.done) store_shared(field, from(value));
        return r.status;
    }
    if (a.op == NC_OP_WRITE) {
        const T value = take<T>(data);
        const RegisterResult r = write_register_item(b, bank, number, to(value), Strictness::FollowLink);
        // The host's value is stored as given, not passed back through from. With non_zero and
        // byte, a written 5 stays 5 until the next query turns it into 1.
        if (r.done) store_shared(field, value);
        return r.status;
    }
    return read_only_item(a, data, field);
}

uint8_t inverted(int32_t r) { return r == 0; }
int32_t invert(uint8_t v) { return v == 0 ? 1 : 0; }
// Swaps 0 and 1 and passes other values through, so a register value of 2 stays 2 in both
// directions.
uint8_t exchanged(int32_t r) { return r >= 0 && r < 2 ? static_cast<uint8_t>(1 - r) : static_cast<uint8_t>(r); }
int32_t exchange(uint8_t v) { return v < 2 ? 1 - v : v; }
uint8_t non_zero(int32_t r) { return r != 0; }
uint8_t positive(int32_t r) { return r > 0; }
int32_t byte(uint8_t v) { return v; }
// Pairs with positive: the register carries a sign, so 0 goes out as -1, and a queried -1 or 0
// comes back as 0.
int32_t signed_flag(uint8_t v) { return v != 0 ? 1 : -1; }

// Items 112 and 114 exist in the controller only from firmware 30000000 on.
int32_t firmware_flag(Broker& b, const NCObjectAddress& a, void* data, uint8_t& field, int32_t number) {
    // On older firmware a query clears the field and a write is accepted but dropped, so a host
    // needs no firmware test of its own. Read and execute fall through to mapped, which uses the
    // field without touching the register.
    if (!firmware_above(b.firmware(), "30000000")) {
        if (a.op == NC_OP_QUERY) field = 0;
        if (a.op == NC_OP_QUERY || a.op == NC_OP_WRITE) return NC_OK;
    }
    return mapped(b, a, data, field, 3, number, non_zero, byte);
}

// Items 53-58: an external work offset changes the program's coordinates,
// so the interpreter starts over unless a run is under way.
int32_t external_offset(Broker& b, const NCObjectAddress& a, void* data, double& field) {
    if (a.op != NC_OP_WRITE) return read_only_item(a, data, field);
    const uint8_t state = channel_state(b);
    // During a run the write reports success although the offset is not stored; a host that must
    // be sure has to read the item back.
    if (state == kChannelStartRequested || state == kChannelRunning || state == kChannelWaiting) return NC_OK;
    field = take<double>(data);
    reset_channel_interpreter();
    return NC_OK;
}

// Items 66-68: the resume position of A, C and B exists with that many axes.
int32_t resume_extra(Broker& b, const NCObjectAddress& a, void* data, int element) {
    double& field = channel_of(b).resumePosition[element];
    // Id 66 needs 4 axes, 67 needs 5 and 68 needs 6. For a missing axis a read gives 0.0, and a
    // write is accepted without storing anything.
    const bool present = b.axisCount >= a.id - 62;
    if (a.op == NC_OP_READ) {
        put(data, present ? field : 0.0);
        return NC_OK;
    }
    if (a.op == NC_OP_WRITE && present) field = take<double>(data);
    return search_target(b, a, a.op == NC_OP_EXECUTE ? NC_ERR_OPERATION : NC_OK);
}

int32_t skip_armed(Broker& b, const NCObjectAddress& a, void* data) {
    NCChannelRecord& c = channel_of(b);
    if (a.op == NC_OP_READ) return read_only_item(a, data, c.skipArmed);
    if (a.op != NC_OP_WRITE) return NC_OK;
    const uint8_t value = take<uint8_t>(data);
    // Arming sends the value held by item 109, so that item must be set first; changing it later
    // does not reach the controller until the skip is armed again. Any non-zero byte arms, and
    // zero sends 0.
    const RegisterResult r = write_register_item(b, 0, 63, value ? c.skipValue : 0, Strictness::FollowLink);
    if (r.done) store_shared(c.skipArmed, value != 0);
    return r.status;
}

// Items 121-122 hold ten-thousandths and show lengths.
int32_t action_length(Broker& b, const NCObjectAddress& a, void* data, int32_t& held, int32_t number) {
    switch (a.op) {
    case NC_OP_QUERY: return query_into(b, {3, number}, held);
    case NC_OP_READ: put(data, held * 0.0001); return NC_OK;
    case NC_OP_WRITE: return write_from(b, {3, number}, held, ToTenThousandths(take<double>(data)));
    default: return NC_ERR_OPERATION;
    }
}

// The value is held as a double, but the host sees a whole number: a read converts it and a write
// takes an int32_t, so the data must point to an integer and not to a double.
int32_t value_124(Broker& b, const NCObjectAddress& a, void* data) {
    double& held = b.channelValues.value124;
    if (a.op == NC_OP_READ) {
        put(data, to_register(C::Whole, held, {}));
        return NC_OK;
    }
    if (a.op == NC_OP_WRITE) return write_from(b, {4, 607}, held, static_cast<double>(take<int32_t>(data)));
    return register_item(b, a, data, held, {4, 607});
}

int32_t value_125(Broker& b, const NCObjectAddress& a, void* data) {
    double& held = b.channelValues.value125;
    if (a.op != NC_OP_WRITE) return register_item(b, a, data, held, {3, 610, C::Thousandths});
    const double value = take<double>(data);
    // The register gets thousandths while the held value keeps the host's unit: 1.25 is sent as
    // 1250 and held as 1.25. It is held only once the register write was done.
    const RegisterResult r =
        write_register_item(b, 3, 610, to_register(C::Whole, value * 1000, {}), Strictness::FollowLink);
    if (r.done) held = value;
    return r.status;
}

int32_t value_126(Broker& b, const NCObjectAddress& a, void* data) {
    int32_t& held = b.channelValues.value126;
    switch (a.op) {
    case NC_OP_QUERY: return query_into(b, {3, 55}, held);
    // The host sees a byte of a 32-bit value, so a held 300 would read as 44. A write widens the
    // byte, which keeps written values within 0 to 255.
    case NC_OP_READ: put(data, static_cast<uint8_t>(held)); return NC_OK;
    case NC_OP_WRITE: return write_from(b, {3, 55}, held, static_cast<int32_t>(take<uint8_t>(data)));
    default: return NC_ERR_OPERATION;
    }
}

// Items 90, 91, 93: the spindle's settings are also those of axis 6.
template <typename T, typename U>
int32_t spindle_setting(Broker& b, const NCObjectAddress& a, void* data, T& field, U& axisField,
                        const RegisterPlace& r) {
    const int32_t status = register_item(b, a, data, field, r);
    // The copy is made after every operation, reads and failed writes included, so the axis record
    // is brought back in line with the spindle's field whenever one of these items is used. Axis 6
    // is axes[5], counted from 0.
    axisField = static_cast<U>(field);
    return status;
}

int32_t tool_options(Broker& b, const NCObjectAddress& a, void* data) {
    uint8_t& field = channel_of(b).toolOffsetFlags;
    if (a.op != NC_OP_WRITE) return register_item(b, a, data, field, {8, 11, C::Byte});
    // A write takes a 32-bit integer and sends it whole, while the field keeps its low byte: 0x1FF
    // goes out as 511 and is held as 255. The caller must supply four bytes.
    const int32_t value = take<int32_t>(data);
    const RegisterResult r = write_register_item(b, 8, 11, value, Strictness::FollowLink);
    if (r.done) field = static_cast<uint8_t>(value);
    return r.status;
}

int32_t maximum_feed(Broker& b, const NCObjectAddress& a, void* data) {
    double& field = channel_of(b).maximumFeed;
    // Newer firmware changes only the read, which then hands out the held field directly; the
    // other operations go to register 3/8 on every firmware.
    if (a.op == NC_OP_READ && firmware_above(b.firmware(), "30000000")) {
        put(data, field);
        return NC_OK;
    }
    return register_item(b, a, data, field, {3, 8, C::Encoded});
}

// Ids 36-41 exist without a value.
int32_t empty_item(const NCObjectAddress& a, void* data) {
    // Ids 39 to 41 accept every operation and leave the data untouched, so a reader must not
    // expect a value there. Ids 36 to 38 give a zero byte on read and refuse execute.
    if (a.id >= 39) return NC_OK;
    if (a.op == NC_OP_EXECUTE) return NC_ERR_OPERATION;
    if (a.op == NC_OP_READ) put<uint8_t>(data, 0);
    return NC_OK;
}

// Has the unused Broker parameter so that it fits the action signature of execute_only.
int32_t check_stop(Broker&) {
    stop_channel_check();
    return NC_OK;
}

int32_t serve_values(Broker& b, const NCObjectAddress& a, void* data);

// Serves the runs of consecutive ids that map onto array elements by subtracting the first id: 26
// gives distanceToGo[2] and 105 gives blockEnd[4]. Ids outside these runs go on to the switch in
// serve_values, so an id placed in both would never reach its case there.
int32_t serve_ranges(Broker& b, const NCObjectAddress& a, void* data) {
    NCChannelRecord& c = channel_of(b);
    const uint8_t id = a.id;
    if (id <= 5) return read_only_item(a, data, c.programPosition[id]);
    if (id >= 24 && id <= 29) return read_only_item(a, data, c.distanceToGo[id - 24]);
    if (id >= 36 && id <= 41) return empty_item(a, data);
    if (id >= 53 && id <= 58) return external_offset(b, a, data, c.externalWorkOffset[id - 53]);
    if (id >= 63 && id <= 65) return search_target(b, a, held_item(a, data, c.resumePosition[id - 63], true));
    // Subtracting 63 continues the index of the three ids before, so 66 to 68 are elements 3 to 5
    // of the same array.
    if (id >= 66 && id <= 68) return resume_extra(b, a, data, id - 63);
    if (id >= 73 && id <= 78) return read_only_item(a, data, c.blockMove[id - 73]);
    if (id >= 101 && id <= 106) return read_only_item(a, data, c.blockEnd[id - 101]);
    if (id >= 118 && id <= 120)
        return register_item(b, a, data, b.channelValues.actionValues[id - 118], {3, 70 + id - 118});
    if (id == 121 || id == 122)
        return action_length(b, a, data, b.channelValues.actionLengths[id - 121], 73 + id - 121);
    return serve_values(b, a, data);
}

int32_t serve_values(Broker& b, const NCObjectAddress& a, void* data) {
    NCSharedMemory& m = *b.image;
    NCChannelRecord& c = m.channels[0];
    switch (a.id) {
    case 6: return value_6(b, a, data);
    case 7: return text_view(a, data, c.modalCodes);
    case 8: return text_view(a, data, c.mCodeSlots);
    case 9: return read_only_item(a, data, c.pathFeed);
    case 10: return register_item(b, a, data, c.returnApproachDistance, {8, 9, C::TenThousandths});
    case 11: return register_item(b, a, data, c.returnFeed, {8, 10, C::Encoded});
    case 12: return execute_only(a, SyntaxCheckItem, b);
    case 13: return execute_only(a, check_stop, b);
    case 14: return read_only_item(a, data, c.currentNNumber);
    case 15: return read_only_item(a, data, c.currentLineNumber);
    case 16: return read_only_item(a, data, c.currentSequenceNumber);
    case 17: {
        // The item has no field behind it; a local zero stands in for one.
        int32_t zero = 0;
        return read_only_item(a, data, zero);
    }
    case 18: return ToolItem(b, a, data);
    case 19: return read_only_item(a, data, c.blockOffsetNumber);
    case 20: return ToolNumberItem(b, a, data);
    case 21: return read_only_item(a, data, c.offsetNumberCopy);
    case 22: return held_item(a, data, c.defaultAcceleration, true);
    case 23: return held_item(a, data, c.hostDouble23, true);
    case 30: return holding(b, a, held_item(a, data, c.dryRun, true));
    // The register write runs first as the inner call; holding then stops the stream from building
    // on with the old feed.
    case 31: return holding(b, a, register_item(b, a, data, c.dryRunFeed, {8, 5, C::Encoded}));
    case 32: return FeedHoldItem(b, a, data);
    case 33: return FeedOverrideItem(b, a, data);
    case 34: return register_item(b, a, data, c.bank3Register29, {3, 29, C::Thousandths});
    case 35: return register_item(b, a, data, c.jogOverride, {3, 42, C::Byte});
    case 42: return held_item(a, data, c.mBypass, true);
    case 43: return held_item(a, data, c.sBypass, true);
    case 44: return held_item(a, data, c.tBypass, true);
    case 45: return tool_options(b, a, data);
    case 46: return register_item(b, a, data, c.maximumAcceleration, {3, 10, C::Thousandths});
    case 47: return maximum_feed(b, a, data);
    case 48: return register_item(b, a, data, c.bank3Register9, {3, 9, C::Encoded});
    case 49: return held_item(a, data, c.requestCode, true);
    case 50: return execute_only(a, RequestServed, b);
    case 51: return held_item(a, data, c.requestKind, true);
    case 52: return ProgramItem(b, a, data);
    case 59: return holding(b, a, held_item(a, data, c.optionalBlockSkip, true));
    case 60: return held_item(a, data, c.optionalStop, true);
    case 61: return register_item(b, a, data, c.partsCount, {8, 2});
    case 62: return execute_only(a, StopProgram, b);
    case 69: return held_item(a, data, c.programmedFeed, true);
    case 70: return mapped(b, a, data, c.bank3Register20Inverted, 3, 20, inverted, invert);
    case 71: return holding(b, a, register_item(b, a, data, c.rapidFeed, {3, 43, C::Encoded}));
    case 72: return register_item(b, a, data, c.rapidOverride, {3, 22, C::Byte});
    case 79: return execute_only(a, ResetChannel, b);
    case 80: return execute_only(a, RunProgram, b);
    case 81: return register_item(b, a, data, c.runTimeMinutes, {8, 31});
    case 82: return execute_only(a, StartBlockSearch, b);
    case 83: return held_item(a, data, c.searchLine, true);
    case 84: return held_item(a, data, c.searchSequence, true);
    case 85:
        if (a.op == NC_OP_WRITE) {
            // The data holds a pointer to the text, and a null pointer clears the search text.
            const char* text = take<const char*>(data);
            store_text(c.searchText, text ? text : "");
            return NC_OK;
        }
        return text_view(a, data, c.searchText);
    case 86: return register_item(b, a, data, c.resumeAfterSkip, {0, 51, C::Flag});
    // The same field is sent to register 0/51 again by RunProgram at every start, so the choice
    // also survives a register that was reset in between.
    case 87: return register_item(b, a, data, c.bank3Register49, {3, 49});
    case 88: return mapped(b, a, data, c.bank8Register8, 8, 8, non_zero, byte);
    case 89: return register_item(b, a, data, c.bank3Register27, {3, 27, C::Whole, kStrict});
    case 90:
        return spindle_setting(b, a, data, c.spindleEncoderPolarity, m.axes[5].encoderPolarity,
                               {0, 29, C::SignedFlag, kStrict});
    case 91:
        return spindle_setting(b, a, data, c.spindleEncoderCounts, m.axes[5].encoderResolution,
                               {3, 33, C::Whole, kStrict});
    case 92: return register_item(b, a, data, c.maximumSpindleSpeed, {3, 26, C::Whole, kStrict});
    case 93:
        return spindle_setting(b, a, data, c.spindleMotorPolarity, m.axes[5].motorPolarity,
                               {0, 630, C::SignedFlag, kStrict});
    // A write is accepted and ignored, so the value changes only from the controller side and not
    // through this item.
    case 94: return a.op == NC_OP_WRITE ? NC_OK : read_only_item(a, data, c.spindleValue);
    case 95: return SpindleSpeedItem(b, a, data);
    case 96: return register_item(b, a, data, c.spindleOverride, {3, 28, C::Byte});
    case 97: return register_item(b, a, data, c.bank3Register48, {3, 48});
    case 98: return SpindleStateItem(b, a, data);
    case 99: return SpindleModeItem(b, a, data);
    case 100: return read_only_item(a, data, c.channelState);
    case 107:
        // Execute succeeds without doing anything and never reaches the register.
        if (a.op == NC_OP_EXECUTE) return NC_OK;
        return register_item(b, a, data, c.defaultLifeMode, {8, 4, C::Byte});
    case 108: return JogFeedSelectItem(b, a, data);
    case 109: return held_item(a, data, c.skipValue, true);
    case 110: return skip_armed(b, a, data);
    case 111: return mapped(b, a, data, c.bank3Register52, 3, 52, exchanged, exchange);
    case 112: return firmware_flag(b, a, data, c.inclinedAxisOn, 60);
    case 113: return InclinationItem(b, a, data);
    case 114: return firmware_flag(b, a, data, c.bank3Register61, 61);
    case 115: return register_item(b, a, data, c.bank3Register23, {3, 23, C::Thousandths});
    case 116: return register_item(b, a, data, c.plcSpindleSpeed, {8, 38});
    case 117: return mapped(b, a, data, c.bank8Register90, 8, 90, positive, signed_flag);
    case 123: return ModeBitsItem(b, a, data);
    case 124: return value_124(b, a, data);
    case 125: return value_125(b, a, data);
    // Only 126 arrives here: the caller has bounded the id, and the ranges and cases cover all the
    // lower ones.
    default: return value_126(b, a, data);
    }
}

}  // namespace

// The checks run in the order sub, index, id, so an address wrong in several parts reports the
// first of them. Everything below relies on the id being at most 126 and does not test it again.
int32_t ServeChannelItem(Broker& b, const NCObjectAddress& a, void* data) {
    if (a.sub != 0) return NC_ERR_SUB;
    if (a.index != 0) return NC_ERR_INDEX;
    if (a.id > kLastChannelItem) return NC_ERR_ID;
    return serve_ranges(b, a, data);
}

}  // namespace nolvex
