// The turning build's modal-code string (item 1/7): codes shown through the
// channel's G-code system, and a position outside the string reads 11.
#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/gcode_display.h"

namespace nolvex {

// The code shown at a position is not always the one stored there. Position 8 looks at slot 14 and
// shows 8 when it holds 8, while position 14 then shows 0. Position 10 folds stored values above
// 59 to 54, so 60 reads as 54.
uint8_t modal_string_code(const NCSharedMemory& m, int p) {
    const uint8_t* codes = m.channels[0].modalCodes;
    const int c = codes[p];
    switch (p) {
    case 8: return codes[14] == 8 ? 8 : 0;
    case 9:
        switch (c) {
        case 130: return 'P';
        case 131: return 'Q';
        case 132: return 'J';
        case 133: return 'T';
        default: return static_cast<uint8_t>(DisplayCode(m.gCodeSystem, c));
        }
    case 10: return static_cast<uint8_t>(c > 59 ? 54 : c);
    case 14: return c == 8 ? 0 : static_cast<uint8_t>(DisplayCode(m.gCodeSystem, c));
    default: return static_cast<uint8_t>(DisplayCode(m.gCodeSystem, c));
    }
}

// Works from the stored code, not the shown one, so what the display folds together stays apart
// here: at position 10 a stored 60 gives (60 - 47) | 0x80 = 0x8D, and 54 gives 0.
uint8_t modal_string_flags(const NCSharedMemory& m, int k) {
    const int c = m.channels[0].modalCodes[k];
    switch (k) {
    case 4: return c == 40 ? 0x40 : 0x80;
    case 8: return c == 0 ? 0x40 : static_cast<uint8_t>((c + 12) | 0x80);
    case 9:
        switch (c) {
        case 80: return 0x40;
        case 130: return 0xC4;
        case 131: return 0x84;
        case 132:
        case 133: return 0x81;
        default: return 0x80;
        }
    case 10:
        if (c > 59) return static_cast<uint8_t>((c - 47) | 0x80);
        return c == 54 ? 0 : 0x80;
    default: return c == power_on_modal_codes()[k] ? 0 : 0x80;
    }
}

int32_t string_position_status() { return 11; }

}  // namespace nolvex
