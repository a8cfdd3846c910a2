#pragma once
// What the turret terminal shows of the board's text and sends of the
// operator's keys.

#include <cstddef>
#include <cstdint>
#include <string>

// The board's bytes as the terminal shows them: BEL and CR become CR LF,
// FF is dropped.
std::string xt_terminal_text(const uint8_t* bytes, std::size_t count);
// The byte a typed character sends: printable characters, lowered unless
// Shift is held; 0 for any other (it is swallowed).
uint8_t xt_terminal_key(int character, bool shift);
