// Bytes on the turret changer's serial line, both ways: what the host sends
// through the simulated board's command and terminal parsers (frames,
// checksums, confirmations, queries, the resynchronisation), and what the
// board sends through the host's terminal-text decoding. The first input
// byte picks the board's firmware generation and whether it starts in
// command mode.

#include <cstddef>
#include <cstdint>

#include "control/tooling/xt_terminal_text.h"
#include "hwsim/turret/turret_board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    hwsim::TurretBoard board;
    board.SetMoveTimeMs(0);
    board.SetWideOffsets((data[0] & 1) != 0);
    board.TakeBytes(data + 1, size - 1);
    board.StatusWord();
    board.Commands();
    xt_terminal_text(data + 1, size - 1);
    return 0;
}
