// The milling build's modal-code string (item 1/7): the codes as the milling
// interpreter stores them, untranslated, with the mill's own rows for the
// length codes, the G08 flag, the mirror slot and the decimal G codes.
#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/milling/mill_state.h"
#include "Lib/Nolvex/model/object_model.h"

namespace nolvex {

namespace {

constexpr int kLookAhead = 8;      // G08 in slot 14
constexpr int kMirrorOffset = 70;  // 120, 121 show as 50, 51

uint8_t cycle_flags(int c) {
    switch (c) {
    case 80: return 0x40;
    case milling::kG804: return 0xC4;
    case milling::kG814: return 0x84;
    case milling::kG741:
    case milling::kG841: return 0x81;
    default: return 0x80;
    }
}

uint8_t shown_cycle(int c) {
    switch (c) {
    case milling::kG804: return 80;
    case milling::kG814: return 81;
    case milling::kG741: return 74;
    case milling::kG841: return 84;
    default: return static_cast<uint8_t>(c);
    }
}

}  // namespace

uint8_t modal_string_code(const NCSharedMemory& m, int p) {
    const uint8_t* codes = m.channels[0].modalCodes;
    const int c = codes[p];
    switch (p) {
    case 8: return codes[14] == kLookAhead ? kLookAhead : 0;
    case 9: return shown_cycle(c);
    case 10: return static_cast<uint8_t>(c > 59 ? 54 : c);
    case 14: return c == kLookAhead ? 0 : static_cast<uint8_t>(c);
    case milling::kMirrorSlot: return static_cast<uint8_t>(c - kMirrorOffset);
    default: return static_cast<uint8_t>(c);
    }
}

uint8_t modal_string_flags(const NCSharedMemory& m, int k) {
    const int c = m.channels[0].modalCodes[k];
    switch (k) {
    case 4: return c == 40 ? 0x40 : 0x80;
    case 5:
    case 6:
    case 7: return static_cast<uint8_t>((c == 49 ? 0x40 : 0x80) | (0x0A + k - 5));
    case 8: return c == 0 ? 0x40 : static_cast<uint8_t>(c + 12);
    case 9: return cycle_flags(c);
    case 10:
        if (c > 59) return static_cast<uint8_t>((c - 47) | 0x80);
        return c == 54 ? 0 : 0x80;
    case milling::kMirrorSlot: return c == milling::kG501 ? 0x01 : 0x81;
    default: return c == power_on_modal_codes()[k] ? 0 : 0x80;
    }
}

// Positions beyond the item's bytes are a bad index, as for any item.
int32_t string_position_status() { return NC_ERR_INDEX; }

}  // namespace nolvex
