#pragma once
// Which keys are held down, as the window layer reports them (its event
// filter feeds every key press and release). The run thread reads it to
// stop a run on Control and Space. Safe from any thread.

#include <cstdint>

enum VirtualKey : int {
    VK_CONTROL_KEY = 0x11,
    VK_SPACE_KEY = 0x20,
};

void keyboard_set_key_down(int virtualKey, bool down);
bool keyboard_key_down(int virtualKey);
// Every key released (tests, losing the focus).
void keyboard_release_all();
