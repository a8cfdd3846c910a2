// Class 11: controller settings and cycle parameters, mostly in bank 8
// (lengths in ten-thousandths), with the mode word 8/35 shared by several.
#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/items/item_patterns.h"
#include "Lib/Nolvex/stream/channel_link.h"

namespace nolvex {

namespace {

using C = Conversion;
// With this conversion a register holding 5000 is read as 0.5.
constexpr C kLength = C::TenThousandths;

template <size_t N>
int32_t text_setting(const NCObjectAddress& a, void* data, char (&field)[N], bool fileWord) {
    switch (a.op) {
    case NC_OP_QUERY: return NC_OK;
    case NC_OP_READ: put_text(data, field); return NC_OK;
    case NC_OP_WRITE: {
        const char* text = take<const char*>(data);
        // The text passes through a buffer of the field's own size first, so the check judges the
        // form that would be stored and a refusal leaves the field as it was. A text that starts
        // with its terminator skips the check.
        char cut[N];
        store_text(cut, text ? text : "");
        // The extension becomes part of message file names.
        if (fileWord && cut[0] && !safe_file_word(cut)) return NC_ERR_RANGE;
        store_text(field, cut);
        return NC_OK;
    }
    default: return NC_ERR_OPERATION;
    }
}

// Items whose register holds the value less a fixed amount.
template <typename T>
int32_t shifted(Broker& b, const NCObjectAddress& a, void* data, T& field, int32_t number, int32_t shift) {
    // With the 3000 of item 19, a register of 500 gives 3500, and a written 3200 is sent as 200.
    // The field changes only on an acknowledged exchange; while the connected flag is set, an
    // unacknowledged one returns 0 and keeps the old value.
    switch (a.op) {
    case NC_OP_QUERY: {
        int32_t value = 0;
        const RegisterResult r = query_register(b, 8, number, value, Strictness::FollowLink);
        if (r.done) field = static_cast<T>(value + shift);
        return r.status;
    }
    case NC_OP_READ: put(data, field); return NC_OK;
    case NC_OP_WRITE: {
        const T value = take<T>(data);
        const RegisterResult r =
            write_register_item(b, 8, number, static_cast<T>(value - shift), Strictness::FollowLink);
        if (r.done) field = value;
        return r.status;
    }
    default: return NC_ERR_OPERATION;
    }
}

// Writes and queries convert differently: a written 2 is sent and held as 2, but the next
// successful query reduces any non-zero register to 1.
int32_t peck_mode(Broker& b, const NCObjectAddress& a, void* data) {
    uint8_t& field = b.image->peckMode;
    if (a.op == NC_OP_WRITE) return write_from(b, {8, 29, C::Byte}, field, take<uint8_t>(data));
    return register_item(b, a, data, field, {8, 29, C::FlagNonZero});
}

// The register's place depends on the firmware string, which is compared against two separate
// ranges; one such as 20200101 lies in neither and uses 8/30.
int32_t diameter(Broker& b, const NCObjectAddress& a, void* data) {
    const std::string_view fw = b.firmware();
    const bool bank3 =
        firmware_above(fw, "30000000") || (firmware_above(fw, "15091124") && firmware_below(fw, "20000000"));
    return register_item(b, a, data, b.image->diameterProgramming,
                         bank3 ? RegisterPlace{3, 51, C::Byte} : RegisterPlace{8, 30, C::Byte});
}

// A single read of the shared word updates the mode state through ApplyModeFlags, whichever mode
// item was queried. Bit 0 of its result becomes a range error for item 18 alone, and by then the
// flags have been applied.
int32_t mode_query(Broker& b, bool systemChecked) {
    int32_t word = 0;
    const RegisterResult r = query_register(b, 8, 35, word, Strictness::FollowLink);
    if (!r.done) return r.status;
    const int flags = ApplyModeFlags(*b.image, b.mode, word);
    return systemChecked && (flags & 1) ? NC_ERR_RANGE : NC_OK;
}

// The word is read afresh and only the masked bits are replaced, because the other bits belong to
// other items. With 0x0C in the register, mask 0x70, shift 4 and value 5, the word written is
// 0x5C.
int32_t set_bits(Broker& b, uint32_t mask, int shift, uint32_t value) {
    return rewrite_register(b, 8, 35, [=](int32_t w) {
        return static_cast<int32_t>((static_cast<uint32_t>(w) & ~mask) | ((value << shift) & mask));
    });
}

// Each item owns its own bits of the word: 18 bits 0 and 1, 46 bit 2, 47 bit 3, 49 bits 4 to 6,
// and 48 bit 10. The field keeps the caller's value rather than the bit, so writing 5 to item 46
// sets one bit and holds 5.
int32_t mode_item(Broker& b, const NCObjectAddress& a, void* data, uint8_t& field) {
    if (a.op == NC_OP_QUERY) return mode_query(b, a.id == 18);
    if (a.op != NC_OP_WRITE) return read_only_item(a, data, field);
    const uint8_t v = take<uint8_t>(data);
    int32_t status = NC_OK;
    switch (a.id) {
    case 18:
        if (v >= 3) return NC_ERR_RANGE;
        status = set_bits(b, 0x3, 0, v);
        break;
    case 46: status = set_bits(b, 0x4, 2, v != 0); break;
    case 47: status = set_bits(b, 0x8, 3, v != 0); break;
    // The sense is inverted here: 2 clears the bit and every other value sets it.
    case 48: status = set_bits(b, 0x400, 10, v != 2); break;
    default:
        if (v > 7) return NC_ERR_RANGE;
        status = set_bits(b, 0x70, 4, v);
        break;
    }
    if (status == NC_OK) field = v;
    return status;
}

// Item 51: where in the program file the block being executed starts.
int32_t file_offset(Broker& b, const NCObjectAddress& a, void* data) {
    if (a.op != NC_OP_READ) return NC_ERR_OPERATION;
    const BlockStream& s = b.link->stream;
    const uint8_t state = load_shared(b.image->channels[0].channelState);
    const int32_t at = s.ring[s.cursorIndex.load()].fileOffset;
    // States 2, 3, 5 and 6 report the offset at the cursor. States 0, 1 and 4 reach the second
    // test and report it only while the send and write indexes differ, otherwise 0. Above 6
    // nothing is stored, so the caller's buffer keeps its content.
    if (state == 2 || state == 3 || state == 5 || state == 6)
        put(data, at);
    else if (state <= 4)
        put<int32_t>(data, load_shared(s.sendIndex) != load_shared(s.writeIndex) ? at : 0);
    return NC_OK;
}

}  // namespace

int32_t ServeParameterItem(Broker& b, const NCObjectAddress& a, void* data) {
    if (a.sub != 0) return NC_ERR_SUB;
    if (a.index != 0) return NC_ERR_INDEX;
    // The ids left over are 0 to 20, 46 to 49, 51 and 52, which is why the switch's default can
    // only be item 52.
    if ((a.id > 20 && a.id < 46) || a.id == 50 || a.id > 52) return NC_ERR_ID;
    if (a.op == NC_OP_EXECUTE) return NC_ERR_OPERATION;
    NCSharedMemory& m = *b.image;
    switch (a.id) {
    case 0: return text_setting(a, data, m.subProgramFolder, false);
    case 1: return register_item(b, a, data, m.arcTolerance, {8, 3, kLength});
    case 2: return register_item(b, a, data, m.peckClearance, {8, 16, kLength});
    case 3: return register_item(b, a, data, m.tWordFormat, {8, 17, C::Byte});
    case 4: return register_item(b, a, data, m.roughingDepth, {8, 18, kLength});
    case 5: return register_item(b, a, data, m.roughingRetract, {8, 19, kLength});
    case 6: return register_item(b, a, data, m.reliefX, {8, 20, kLength});
    case 7: return register_item(b, a, data, m.reliefZ, {8, 21, kLength});
    case 8: return register_item(b, a, data, m.divisions, {8, 22});
    case 9: return register_item(b, a, data, m.peckRetract, {8, 23, kLength});
    case 10: return register_item(b, a, data, m.finishAllowance, {8, 24, kLength});
    case 11: return register_item(b, a, data, m.minimumCutDepth, {8, 25, kLength});
    case 12: return register_item(b, a, data, m.finishPasses, {8, 26});
    case 13: return register_item(b, a, data, m.chamferAmount, {8, 27, kLength});
    case 14: return register_item(b, a, data, m.toolAngle, {8, 28});
    case 15: return peck_mode(b, a, data);
    case 16: return diameter(b, a, data);
    case 17: return shifted(b, a, data, m.bank8Register34, 34, 500);
    case 18: return mode_item(b, a, data, m.gCodeSystem);
    case 19: return shifted(b, a, data, m.macroTimeLimit, 36, 3000);
    case 20: return shifted(b, a, data, m.bank8Register37, 37, 1);
    case 46: return mode_item(b, a, data, m.feedPerMinuteDefault);
    case 47: return mode_item(b, a, data, m.inchDefault);
    case 48: return mode_item(b, a, data, m.cornerMode);
    case 49: return mode_item(b, a, data, b.mode.group8Default);
    case 51: return file_offset(b, a, data);
    default: return text_setting(a, data, m.messageFileExtension, true);
    }
}

}  // namespace nolvex
