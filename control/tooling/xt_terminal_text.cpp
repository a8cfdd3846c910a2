/*
 * Translates between the turret board and its terminal one byte at a time, keeping no state, so
 * the board's text may be split anywhere between calls.
 */
#include "control/tooling/xt_terminal_text.h"

#include <cctype>

std::string xt_terminal_text(const uint8_t* bytes, std::size_t count) {
    std::string text;
    text.reserve(count + 8);
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (b == 7 || b == 13)
            text += "\r\n";
        else if (b != 12)
            text += static_cast<char>(b);
    }
    return text;
}

uint8_t xt_terminal_key(int character, bool shift) {
    if (character < 32 || character > 126) return 0;
    return static_cast<uint8_t>(shift ? character : std::tolower(character));
}
