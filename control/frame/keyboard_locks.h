#pragma once
// The keyboard's Caps Lock and Num Lock state, where the platform reports
// it: the X server's keyboard indicators. Elsewhere (Wayland, the offscreen
// platform) the state is unknown.

struct KeyboardLocks {
    bool known = false;
    bool capsLock = false;
    bool numLock = false;
};

KeyboardLocks keyboard_locks();
