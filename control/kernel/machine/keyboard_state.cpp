/*
 * Holds one atomic flag per key code from 0 to 255; codes outside that range are ignored when set
 * and read as not held.
 */
#include "control/kernel/machine/keyboard_state.h"

#include <atomic>

namespace {

constexpr int kKeyCount = 256;

std::atomic<bool>* keys() {
    static std::atomic<bool> state[kKeyCount] = {};
    return state;
}

bool valid(int key) { return key >= 0 && key < kKeyCount; }

}  // namespace

void keyboard_set_key_down(int virtualKey, bool down) {
    if (valid(virtualKey)) keys()[virtualKey] = down;
}

bool keyboard_key_down(int virtualKey) { return valid(virtualKey) && keys()[virtualKey].load(); }

void keyboard_release_all() {
    for (int k = 0; k < kKeyCount; ++k) keys()[k] = false;
}
