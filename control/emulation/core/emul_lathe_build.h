#pragma once
// The lathe build of the emulated control. The lathe edition switches it on
// at start: its operator panel jogs Z and X only, its GRAPH screen shows
// the path chapters (execution, scale, position) over the turning
// verification, and its 3D toolbar offers the lathe's tool moves.

#include <functional>

namespace emul {

struct LatheEmulation {
    bool on = false;
    // Before the GRAPH screen shows the turning verification: its
    // background black and its speed full.
    std::function<void()> darkenTurnVerify;
};

void set_lathe_emulation(LatheEmulation lathe);
const LatheEmulation& lathe_emulation();
inline bool is_lathe_emulation() { return lathe_emulation().on; }

// The jog button of a lathe panel key (-1: no axis key), and the hand
// wheel's button for the remembered key (0: none).
int lathe_jog_button(int key);
int lathe_wheel_button(int key, int direction);

}  // namespace emul
