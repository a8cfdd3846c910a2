// Class 2: the axis items. Registers depend on the axis: tables list those
// of axes 1-6 (-1 where the axis has none), formulas use k = axis number.
#include "Lib/Nolvex/items/axis_items.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/items/item_patterns.h"
#include "Lib/Nolvex/stream/channel_link.h"

namespace nolvex {

namespace {

using C = Conversion;
using Registers = std::array<int32_t, 6>;

// Entry k - 1 belongs to axis k, and the bank is named where the table is used, so equal numbers
// in two tables need not clash: kHomeDirection and kReference both start with 14 but go to banks 0
// and 5. A -1 must never reach the link. five_register_item keeps axis 6 away from the tables
// passed to at(), while name_item and reference_offset test for it themselves.
constexpr Registers kBacklash = {11, 12, 13, 10, 510, -1};
constexpr Registers kValue6 = {44, 45, 46, 47, 547, -1};
// Axes 1-4 follow 20 * k + 94 in bank 8. The number that pattern would give axis 5, 194, belongs
// to axis 6, so axis 5 has no name register and its name lives only in the image.
constexpr Registers kName = {114, 134, 154, 174, -1, 194};
constexpr Registers kValue11 = {22, 23, 24, 25, 525, 606};
constexpr Registers kValue13 = {12, 14, 16, 18, 518, 32};
constexpr Registers kDrive = {2, 3, 4, 5, 505, 7};
constexpr Registers kEncoderPolarity = {30, 31, 32, 33, 533, 29};
constexpr Registers kEncoderResolution = {13, 15, 17, 19, 519, 33};
constexpr Registers kValue19 = {23, 24, 25, 18, 525, 605};
constexpr Registers kHomeDirection = {14, 15, 16, 19, 519, 611};
constexpr Registers kReference = {14, 15, 16, 17, 517, 604};
// Axes 5 and 6 have no register here. reference_offset answers for them without touching the link.
constexpr Registers kOwnOffset = {30, 31, 32, 33, -1, -1};
constexpr Registers kInPosition = {20, 21, 22, 422, 522, -1};
constexpr Registers kValue45 = {39, 40, 41, 42, 542, -1};
constexpr Registers kValue47 = {4, 5, 6, 7, 507, 626};
constexpr Registers kMotorPolarity = {35, 36, 37, 38, 538, 630};
constexpr Registers kValue59 = {2, 4, 6, 8, 508, -1};
constexpr Registers kValue60 = {1, 3, 5, 7, 507, -1};

constexpr const char* kDefaultNames[6] = {"X", "Y", "Z", "A", "B", "C"};

// Items whose register list has five entries: none for axis 6.
bool five_register_item(uint8_t id) {
    // ServeAxisItem turns these items away for axis 6 before at() could pass -1 on as a register
    // number. An item whose table gains or loses a -1 for axis 6 has to be added or removed here.
    // Items 7 and 26 are absent because their functions handle the gap themselves.
    switch (id) {
    case 5:
    case 6:
    case 31:
    case 45:
    case 59:
    case 60: return true;
    default: return false;
    }
}

// Chooses between two register layouts: one register shared by the axes, or a register for each
// axis spaced 100 * k apart.
bool newer_firmware(Broker& b) { return firmware_above(b.firmware(), "30090600"); }

// One bit per axis in a shared register. `setMeansOn`: the item is 1 when
// the bit is set (else when it is clear).
int32_t mask_item(Broker& b, const NCObjectAddress& a, void* data, uint8_t& field, int32_t bank, int32_t number,
                  int bit, bool setMeansOn, Strictness strictness) {
    // Unsigned arithmetic on the word keeps the shift and the complement well defined for any bit
    // up to 31.
    const uint32_t mask = 1u << bit;
    if (a.op == NC_OP_READ || a.op == NC_OP_EXECUTE) return read_only_item(a, data, field);
    int32_t word = 0;
    const RegisterResult r = query_register(b, bank, number, word, strictness);
    // A write needs the current word too, because the other bits belong to other axes. Going on
    // with word still 0 after a failed query would clear all of them.
    if (!r.done) return r.status;
    if (a.op == NC_OP_QUERY) {
        // Item 0 passes setMeansOn = false: for axis 2 the mask is 2, so a word of 2 has the bit
        // set and the item becomes 0, while a word of 0 makes it 1.
        store_shared(field, ((static_cast<uint32_t>(word) & mask) != 0) == setMeansOn);
        return NC_OK;
    }
    const uint8_t value = take<uint8_t>(data);
    // The same comparison run backwards: writing 1 with setMeansOn = false clears the bit, writing
    // 0 sets it.
    const bool set = (value != 0) == setMeansOn;
    const uint32_t next = set ? (static_cast<uint32_t>(word) | mask) : (static_cast<uint32_t>(word) & ~mask);
    const RegisterResult w = write_register_item(b, bank, number, static_cast<int32_t>(next), Strictness::FollowLink);
    // The record follows only when the register write is done, so a failed write leaves the old
    // value readable.
    if (w.done) store_shared(field, value);
    return w.status;
}

// Item 44: one mask built from the items of all axes.
int32_t mask_of_all(Broker& b, const NCObjectAddress& a, void* data) {
    NCSharedMemory& m = *b.image;
    uint8_t& field = m.axes[a.index - 1].item44Value;
    if (a.op == NC_OP_READ || a.op == NC_OP_EXECUTE) return read_only_item(a, data, field);
    if (a.op == NC_OP_QUERY) {
        int32_t word = 0;
        const RegisterResult r = query_register(b, 0, 52, word, kStrict);
        // The register carries the flags of all axes, so a query through any one index refreshes
        // every record. A word of 5 gives 1 to axes 1 and 3 and 0 to the others.
        for (int j = 0; r.done && j < kAxisRecords; ++j) store_shared(m.axes[j].item44Value, (word >> j) & 1);
        return r.status;
    }
    // The record must change before the loop, because the word is put together from the records
    // and would otherwise carry the old value of this axis.
    field = take<uint8_t>(data);
    int32_t word = 0;
    // Any nonzero value counts as one bit. Unlike mask_item this does not read the register first,
    // so bits beyond the axis records are written as 0.
    for (int j = 0; j < kAxisRecords; ++j) word |= (m.axes[j].item44Value ? 1 : 0) << j;
    return write_register_item(b, 0, 52, word, Strictness::FollowLink).status;
}

// A name is four characters packed into one 32-bit register of bank 8, with a fifth byte in the
// image for the terminator.
int32_t name_item(Broker& b, const NCObjectAddress& a, void* data) {
    const int k = a.index;
    char(&name)[5] = b.image->axes[k - 1].name;
    const int32_t number = kName[static_cast<size_t>(k - 1)];
    switch (a.op) {
    case NC_OP_QUERY:
        // A clear bit in axisNameMask means that the controller holds no name for the axis to
        // fetch: the default letter is used and the link is not touched.
        if (!(b.axisNameMask & (1u << (k - 1)))) {
            store_text(name, kDefaultNames[k - 1]);
            return NC_OK;
        } else {
            int32_t word = 0;
            // For axis 5 the read is skipped, word stays 0 and the name comes out empty.
            if (number >= 0 && !b.read_register(8, number, word)) return NC_ERR_LINK;
            std::memcpy(name, &word, 4);
            // Four characters fill the register completely and leave no room for a terminator, so
            // it is added here.
            name[4] = 0;
            return NC_OK;
        }
    case NC_OP_READ: put_text(data, name); return NC_OK;
    case NC_OP_WRITE: {
        const char* text = take<const char*>(data);
        char packed[4] = {};
        // strncpy cuts at four characters and fills the rest with zeros, which is what the
        // register needs: "Axis1" is packed as "Axis", and "X" as X with three zero bytes. A null
        // pointer is taken as an empty name.
        std::strncpy(packed, text ? text : "", 4);
        int32_t word = 0;
        std::memcpy(&word, packed, 4);
        if (number >= 0) b.write_register(8, number, word);
        std::memcpy(name, packed, 4);
        name[4] = 0;
        return NC_OK;
    }
    default: return NC_ERR_OPERATION;
    }
}

// Register 5/38 holds two bits for each axis, starting at bit 2 * (k - 1), so axis 3 uses bits 4
// and 5.
int32_t rotary_code(Broker& b, const NCObjectAddress& a, void* data) {
    NCAxisRecord& axis = b.image->axes[a.index - 1];
    const int shift = 2 * (a.index - 1);
    if (a.op == NC_OP_READ || a.op == NC_OP_EXECUTE) return read_only_item(a, data, axis.rotaryCode);
    // A query uses code 0 so that it passes the range test below. A written code above 2 is
    // dropped without an error and without touching the register.
    const uint8_t code = a.op == NC_OP_WRITE ? take<uint8_t>(data) : 0;
    if (code > 2) return NC_OK;
    int32_t word = 0;
    const RegisterResult r = query_register(b, 5, 38, word, Strictness::FollowLink);
    if (!r.done) return r.status;
    uint8_t next = static_cast<uint8_t>((word >> shift) & 3);
    if (a.op == NC_OP_WRITE) {
        // Only the pair of this axis is cleared, the others pass through. For axis 2, word 1 and
        // code 2: shift is 2, cleared stays 1, bits is 8, and 9 is written.
        const uint32_t cleared = static_cast<uint32_t>(word) & ~(3u << shift);
        const uint32_t bits = code == 1 ? (1u << shift) : (code == 2 ? (2u << shift) : 0u);
        if (!b.write_register(5, 38, static_cast<int32_t>(cleared | bits))) return NC_OK;
        next = code;
    }
    axis.rotaryCode = next;
    // The flag served as item 55 is derived from the code, so both have to change together.
    axis.rotary = next != 0;
    return NC_OK;
}

// Items 25, 28, 29, 32: older firmware keeps one register for all axes, so
// a query or write changes axes 1-3 and, with that many axes, 4 and 5.
template <typename T>
int32_t shared_setting(Broker& b, const NCObjectAddress& a, void* data, T NCAxisRecord::*field, int32_t bank,
                       int32_t number, C conversion, Strictness query, int32_t alsoWritten = -1) {
    NCSharedMemory& m = *b.image;
    const int k = a.index;
    if (newer_firmware(b)) {
        // Each axis has its own register here, for example 17 + 200 = 217 for item 25 on axis 2,
        // and only that axis record changes.
        const int32_t status =
            register_item(b, a, data, m.axes[k - 1].*field, {bank, number + 100 * k, conversion, query});
        // The second register in bank 3 gets the value just stored in the record, so this has to
        // follow the successful write. For item 28 on axis 2 it is 41 + 200 = 241.
        if (status == NC_OK && a.op == NC_OP_WRITE && alsoWritten >= 0)
            b.write_register(3, alsoWritten + 100 * k,
                             to_register(conversion, static_cast<double>(m.axes[k - 1].*field), b.firmware()));
        return status;
    }
    // register_item works on a copy. The records are changed together further down, and only once
    // the register access has succeeded.
    T value = m.axes[k - 1].*field;
    const int32_t status = register_item(b, a, data, value, {bank, number, conversion, query});
    if (status != NC_OK || a.op == NC_OP_READ) return status;
    if (a.op == NC_OP_WRITE && alsoWritten >= 0)
        b.write_register(3, alsoWritten, to_register(conversion, static_cast<double>(value), b.firmware()));
    // The home mode's write reaches axes 1-4.
    const int axes = bank == 0 && a.op == NC_OP_WRITE ? 4 : std::min(b.axisCount, 5);
    // At least three records are set even if axisCount is smaller. With axisCount 6 the limit is
    // min(6, 5) = 5, so axis 6 keeps its own value, and a home mode write stops at 4.
    for (int j = 0; j < std::max(axes, 3); ++j) m.axes[j].*field = value;
    return status;
}

int32_t reference_offset(Broker& b, const NCObjectAddress& a, void* data) {
    const int k = a.index;
    NCAxisRecord& axis = b.image->axes[k - 1];
    // The flag of channel 0 decides where the offset lives: in bank 5 as a register of its own, or
    // in bank 8 at 20 * k + 82, which is 102 for axis 1.
    if (b.image->channels[0].ownReferencePositions) {
        const int32_t number = kOwnOffset[static_cast<size_t>(k - 1)];
        // Without a register a read still answers from the record, and a query or write succeeds
        // without doing anything.
        if (number < 0) return a.op == NC_OP_READ ? read_only_item(a, data, axis.referenceOffset) : NC_OK;
        return register_item(b, a, data, axis.referenceOffset, {5, number, C::TenThousandths, kStrict});
    }
    const int32_t status = register_item(b, a, data, axis.referenceOffset, {8, 20 * k + 82, C::TenThousandths});
    if (a.op == NC_OP_WRITE && status == NC_OK) {
        // The position register holds the position less the offset, so a new offset makes it
        // stale. Writing the unchanged position again through item 27 corrects it, and the new
        // offset must already be in the record by then. With position 10 and an offset going from
        // 1 to 2, the register goes from 90000 to 80000.
        double reference = axis.referencePosition;
        ServeRequest({NC_OP_WRITE, NC_CLASS_AXIS, 27, 0, static_cast<uint8_t>(k)}, &reference);
    }
    return status;
}

// Item 27: without own reference positions the register holds the value
// less the reference offset.
int32_t reference_position(Broker& b, const NCObjectAddress& a, void* data) {
    const int k = a.index;
    NCAxisRecord& axis = b.image->axes[k - 1];
    // With own reference positions the offset counts as 0, so the same formulas serve both cases.
    const double offset = b.image->channels[0].ownReferencePositions ? 0.0 : axis.referenceOffset;
    const int32_t number = kReference[static_cast<size_t>(k - 1)];
    switch (a.op) {
    case NC_OP_QUERY: {
        int32_t value = 0;
        const RegisterResult r = query_register(b, 5, number, value, kStrict);
        // The register counts ten-thousandths: 123456 with an offset of 1 gives 13.3456.
        if (r.done) axis.referencePosition = value * 0.0001 + offset;
        return r.status;
    }
    case NC_OP_READ: put(data, axis.referencePosition); return NC_OK;
    case NC_OP_WRITE: {
        const double value = take<double>(data);
        const RegisterResult r =
            write_register_item(b, 5, number, ToTenThousandths(value - offset), Strictness::FollowLink);
        // The record takes the caller's value and not the register's whole number, so the two can
        // differ slightly until the next query.
        if (r.done) axis.referencePosition = value;
        return r.status;
    }
    default: return NC_ERR_OPERATION;
    }
}

// Items 34 and 64: the jog feed in use also goes to 3/(100k + 1).
int32_t jog_feed(Broker& b, const NCObjectAddress& a, void* data, double& field, int32_t number, bool second) {
    const int32_t status = register_item(b, a, data, field, {8, number, C::Encoded, kStrict});
    // Item 34 is the feed in use while jogFeedSelect is 0, item 64 while it is not. Only that one
    // is copied on, otherwise setting the idle feed would change the running one.
    // JogFeedSelectItem makes the same copy for the axes when the selection changes.
    const bool inUse = (b.image->channels[0].jogFeedSelect != 0) == second;
    if (a.op == NC_OP_WRITE && status == NC_OK && inUse && newer_firmware(b)) {
        const RegisterResult r = write_register_item(
            b, 3, 100 * a.index + 1, EncodeControllerValue(field, b.firmware()), Strictness::FollowLink);
        return r.status;
    }
    return status;
}

// The register counts 4096 steps for 10 units: 2048 reads as 5.0, and writing 5.0 gives 5 / 10 *
// 4096 = 2048. The rounding goes half away from zero, so positive and negative values are treated
// alike.
int32_t value_11(Broker& b, const NCObjectAddress& a, void* data, double& field) {
    const int32_t number = kValue11[static_cast<size_t>(a.index - 1)];
    switch (a.op) {
    case NC_OP_QUERY: {
        int32_t value = 0;
        const RegisterResult r = query_register(b, 4, number, value, kStrict);
        if (r.done) field = value * 10.0 / 4096;
        return r.status;
    }
    case NC_OP_READ: put(data, field); return NC_OK;
    case NC_OP_WRITE: {
        const double value = take<double>(data);
        const RegisterResult r = write_register_item(
            b, 4, number, static_cast<int32_t>(RoundHalfAway(value / 10 * 4096)), Strictness::FollowLink);
        if (r.done) field = value;
        return r.status;
    }
    default: return NC_ERR_OPERATION;
    }
}

int32_t drive(Broker& b, const NCObjectAddress& a, void* data) {
    // A query is accepted but fetches nothing: driveEnabled is not filled by this function.
    if (a.op == NC_OP_QUERY) return NC_OK;
    if (a.op != NC_OP_WRITE) {
        // All axes together have no one drive state to read.
        if (a.index == 0) return a.op == NC_OP_READ ? NC_ERR_INDEX : NC_OK;
        return read_only_item(a, data, b.image->axes[a.index - 1].driveEnabled);
    }
    const uint8_t value = take<uint8_t>(data);
    // Index 0 addresses register 1, which stands for all axes. It has to be singled out because
    // kDrive has no entry for it.
    const int32_t number = a.index == 0 ? 1 : kDrive[static_cast<size_t>(a.index - 1)];
    RegisterResult r = write_register_item(b, 0, number, value, Strictness::FollowLink);
    // Axis 6 needs the same value in 0/620 as well, the register that the spindle state item uses
    // to enter and leave positioning. It is written only after the first write is done, and its
    // result then decides the status.
    if (r.done && a.index == 6) r = write_register_item(b, 0, 620, value, Strictness::FollowLink);
    return r.status;
}

// For items without a register: a query or write is accepted and changes nothing. The type of
// value fixes how many bytes a read puts into the caller's buffer, so items 33 and 58 name uint8_t
// for their constants.
template <typename T>
int32_t value_only(const NCObjectAddress& a, void* data, T value) {
    if (a.op == NC_OP_EXECUTE) return NC_ERR_OPERATION;
    if (a.op == NC_OP_READ) put(data, value);
    return NC_OK;
}

// The result is an argument and so is computed before this function looks at the operation.
// Callers therefore test the operation themselves, otherwise a mere read would start the motion.
int32_t execute_only(const NCObjectAddress& a, int32_t result) {
    return a.op == NC_OP_EXECUTE ? result : NC_ERR_OPERATION;
}

// Needs an index from 1 to 6 and an entry that is not -1, both ensured by ServeAxisItem. Unless
// told otherwise, queries are strict and writes follow the link.
template <typename T>
int32_t at(Broker& b, const NCObjectAddress& a, void* data, T& field, const Registers& regs, int32_t bank, C conversion,
           Strictness query = kStrict, Strictness write = Strictness::FollowLink) {
    return register_item(b, a, data, field, {bank, regs[static_cast<size_t>(a.index - 1)], conversion, query, write});
}

int32_t serve_settings(Broker& b, const NCObjectAddress& a, void* data);

// Picks out the items that act on the machine and passes all others to serve_settings. Items 37,
// 65 and 67 get the whole request because they tell the operations apart themselves.
int32_t serve_commands(Broker& b, const NCObjectAddress& a, void* data) {
    const int k = a.index;
    switch (a.id) {
    case 21: return a.op == NC_OP_EXECUTE ? AxisHome(b, k) : NC_ERR_OPERATION;
    case 35: return execute_only(a, a.op == NC_OP_EXECUTE ? AxisJog(b, k, -1) : 0);
    case 36: return execute_only(a, a.op == NC_OP_EXECUTE ? AxisJog(b, k, 1) : 0);
    case 37: return AxisJogIncrement(b, a, data);
    case 38: return execute_only(a, a.op == NC_OP_EXECUTE ? AxisJogStop(b, k) : 0);
    case 40: return execute_only(a, a.op == NC_OP_EXECUTE ? AxisMove(b, k) : 0);
    case 65: return AxisHandWheel(b, a, data);
    case 67: return AxisNotedPosition(b, a, data);
    default: return serve_settings(b, a, data);
    }
}

int32_t serve_settings(Broker& b, const NCObjectAddress& a, void* data) {
    NCSharedMemory& m = *b.image;
    const int k = a.index;
    // Relies on ServeAxisItem having refused index 0, for which k - 1 would lie before the array.
    NCAxisRecord& x = m.axes[k - 1];
    NCChannelRecord& c = m.channels[0];
    // Execute ends here for the settings, so the cases below need not consider it. Items 12 and 50
    // refuse it in their own case.
    if (a.op == NC_OP_EXECUTE && a.id != 12 && a.id != 50) return NC_ERR_OPERATION;
    switch (a.id) {
    case 0: return mask_item(b, a, data, x.inUse, 0, 34, k - 1, false, Strictness::FollowLink);
    case 1: return read_only_item(a, data, x.actualPosition);
    case 2: return read_only_item(a, data, x.velocity);
    case 3: return read_only_item(a, data, x.limitState);
    case 4: return held_item(a, data, x.memoryValue, true);
    case 5: return at(b, a, data, x.backlash, kBacklash, 5, C::TenThousandths);
    case 6: return at(b, a, data, x.item6Value, kValue6, 3, C::Encoded);
    case 7: return name_item(b, a, data);
    case 8: return read_only_item(a, data, x.machinePosition);
    case 9: return value_only(a, data, x.item9Value);
    // In bank 8 each axis has a block of 20 registers. Offset 80 gives 100 for axis 1 and 200 for
    // axis 6, and the other items in this switch with 20 * k use offsets up to 90 in the same way.
    case 10: return register_item(b, a, data, x.forceEnabled, {8, 20 * k + 80, C::Byte});
    case 11: return value_11(b, a, data, x.item11Value);
    case 12:
    case 50: return a.op == NC_OP_EXECUTE ? NC_ERR_OPERATION : NC_OK;
    case 13: return at(b, a, data, x.item13Value, kValue13, 3, C::Whole);
    case 14:
        // Only axis 6 has a register for this item, for the others the value is just held in the
        // record.
        if (k == 6) return register_item(b, a, data, x.item14Value, {3, 627, C::Whole, kStrict});
        return held_item(a, data, x.item14Value, true);
    case 15: return drive(b, a, data);
    case 16: {
        const int32_t status = at(b, a, data, x.encoderPolarity, kEncoderPolarity, 0, C::SignedFlag);
        // Axis 6 doubles as the spindle, so the channel keeps a copy of its setting. Items 17 and
        // 48 do the same for their fields.
        if (k == 6) c.spindleEncoderPolarity = x.encoderPolarity;
        return status;
    }
    case 17: {
        const int32_t status = at(b, a, data, x.encoderResolution, kEncoderResolution, 3, C::Whole);
        if (k == 6) c.spindleEncoderCounts = x.encoderResolution;
        return status;
    }
    case 18: return read_only_item(a, data, x.deviation);
    case 19: return at(b, a, data, x.item19Value, kValue19, 5, C::TenThousandths);
    // Reads the field that item 19 fills. A write here is accepted but does not change it.
    case 20: return value_only(a, data, x.item19Value);
    case 22: return read_only_item(a, data, x.homingRequested);
    case 23: return at(b, a, data, x.homeDirection, kHomeDirection, 0, C::SignedFlag);
    case 24: return read_only_item(a, data, x.item24Value);
    // shared_setting recognises the home mode by bank 0 alone. Another item passed to it with bank
    // 0 would also get the rule that a write reaches axes 1-4.
    case 25: return shared_setting(b, a, data, &NCAxisRecord::homeMode, 0, 17, C::Byte, kStrict);
    case 26: return reference_offset(b, a, data);
    case 27: return reference_position(b, a, data);
    case 28:
        // The query is strict only with per-axis registers. The last argument makes each write go
        // to register 41 of bank 3 too, shifted by 100 * k on newer firmware.
        return shared_setting(b, a, data, &NCAxisRecord::item28Value, 3, 3, C::Encoded,
                              newer_firmware(b) ? kStrict : Strictness::FollowLink, 41);
    case 29: return shared_setting(b, a, data, &NCAxisRecord::item29Value, 3, 2, C::Encoded, kStrict);
    case 30: return register_item(b, a, data, x.item30Value, {8, 20 * k + 83, C::Byte});
    case 31: return at(b, a, data, x.inPositionWidth, kInPosition, 5, C::TenThousandths);
    case 32: return shared_setting(b, a, data, &NCAxisRecord::item32Value, 3, 23, C::Thousandths, kStrict);
    case 33: return value_only<uint8_t>(a, data, 0);
    case 34: return jog_feed(b, a, data, x.jogFeed, 20 * k + 89, false);
    case 39: return register_item(b, a, data, x.target, {8, 20 * k + 90, C::Encoded});
    case 41: return read_only_item(a, data, x.negativeLimit);
    case 42: return read_only_item(a, data, x.positiveLimit);
    case 43: return register_item(b, a, data, x.item43Value, {8, 20 * k + 84, C::FlagNonZero});
    case 44: return mask_of_all(b, a, data);
    case 45: return at(b, a, data, x.item45Value, kValue45, 0, C::Byte);
    case 46:
        // Older firmware is not asked for this item: a query or write succeeds without effect,
        // while a read goes on.
        if (!newer_firmware(b) && a.op != NC_OP_READ) return NC_OK;
        return register_item(b, a, data, x.item46Value, {3, 100 * k + 24, C::Thousandths, kStrict});
    case 47: return at(b, a, data, x.item47Value, kValue47, 3, C::Encoded);
    case 48: {
        const int32_t status = at(b, a, data, x.motorPolarity, kMotorPolarity, 0, C::SignedFlag);
        if (k == 6) c.spindleMotorPolarity = x.motorPolarity;
        return status;
    }
    case 49: return mask_item(b, a, data, x.inPositionByPosition, 0, 45, k - 1, false, Strictness::FollowLink);
    case 51: return held_item(a, data, x.item51Value, true);
    case 52: return held_item(a, data, x.item52Value, true);
    case 53: return held_item(a, data, x.item53Value, true);
    case 54: return value_only(a, data, x.item54Value);
    case 55: return value_only(a, data, x.rotary);
    case 56: return register_item(b, a, data, x.rotaryWrap, {8, 20 * k + 86, C::FlagNonZero});
    case 57: return rotary_code(b, a, data);
    case 58: return value_only<uint8_t>(a, data, 1);
    case 59: return at(b, a, data, x.item59Value, kValue59, 5, C::TenThousandths);
    // The only table item whose write is strict as well.
    case 60: return at(b, a, data, x.item60Value, kValue60, 5, C::TenThousandths, kStrict, kStrict);
    case 61: return read_only_item(a, data, x.motionState);
    case 62: return mask_item(b, a, data, x.item62Value, 0, 43, k - 1, true, kStrict);
    case 63: return value_only(a, data, x.item63Value);
    case 64: return jog_feed(b, a, data, x.secondJogFeed, 20 * k + 88, true);
    case 66: return read_only_item(a, data, x.handWheelOffset);
    case 68: return mask_item(b, a, data, x.item68Value, 0, 44, k - 1, true, Strictness::FollowLink);
    case 69: return mask_item(b, a, data, x.item69Value, 0, 44, k + 3, true, Strictness::FollowLink);
    // Items 73 to 75 keep their values in the broker and not in the axis record, so they do not
    // appear in the shared image.
    case 73: return register_item(b, a, data, b.axisValues.value73[static_cast<size_t>(k - 1)], {3, 100 * k + 12});
    case 74: return register_item(b, a, data, b.axisValues.value74[static_cast<size_t>(k - 1)], {3, 100 * k + 13});
    // Only item 75 arrives here, since ServeAxisItem refuses 70-72 and everything above 75. An id
    // newly admitted there needs its own case, or it would be served as item 75.
    default: {
        const int32_t status =
            register_item(b, a, data, b.axisValues.value75[static_cast<size_t>(k - 1)], {3, 100 * k + 4, C::Encoded});
        if (a.op == NC_OP_WRITE && status == NC_OK) b.link->hold1.store(true);
        return status;
    }
    }
}

}  // namespace

// The checks run from sub to index to id, so a request with a bad index and an unknown id reports
// the index. Everything called from here relies on them for array bounds.
int32_t ServeAxisItem(Broker& b, const NCObjectAddress& a, void* data) {
    if (a.sub != 0) return NC_ERR_SUB;
    const bool allAxes = a.id == 15 || a.id == 21 || a.id == 37;
    // Index 0 passes only for the three items that can address all axes. The upper limit is the
    // smaller of the configured axes and the records in the image.
    if ((a.index == 0 && !allAxes) || a.index > b.axisCount || a.index > kAxisRecords) return NC_ERR_INDEX;
    if (a.id > 75 || (a.id >= 70 && a.id <= 72)) return NC_ERR_ID;
    if (a.index == 6 && five_register_item(a.id)) return NC_ERR_INDEX;
    if (a.index == 0) {
        // Items that address every axis at once.
        if (a.id == 21) return a.op == NC_OP_EXECUTE ? AxisHome(b, 0) : NC_ERR_OPERATION;
        // Execute is refused here because this path goes around the check in serve_settings, and
        // drive would answer it with NC_OK for index 0.
        if (a.id == 15) return a.op == NC_OP_EXECUTE ? NC_ERR_OPERATION : drive(b, a, data);
        return AxisJogIncrement(b, a, data);
    }
    return serve_commands(b, a, data);
}

}  // namespace nolvex
