/*
 * Keeps the installed screen in an atomic pointer and falls back to a static do-nothing screen
 * when it is null, so callers need no null check.
 */
#include "control/kernel/machine/emulation_screen.h"

#include <atomic>

namespace {

EmulationScreen& null_screen() {
    static EmulationScreen screen;
    return screen;
}

std::atomic<EmulationScreen*>& installed() {
    static std::atomic<EmulationScreen*> screen{nullptr};
    return screen;
}

}  // namespace

EmulationScreen& emulation_screen() {
    EmulationScreen* screen = installed().load();
    return screen ? *screen : null_screen();
}

void emulation_set_screen(EmulationScreen* screen) { installed() = screen; }
