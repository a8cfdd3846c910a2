#include "control/emulation/core/emul_lathe_build.h"

#include <utility>

namespace emul {

namespace {

LatheEmulation& lathe_state() {
    static LatheEmulation state;
    return state;
}

}  // namespace

void set_lathe_emulation(LatheEmulation lathe) { lathe_state() = std::move(lathe); }

const LatheEmulation& lathe_emulation() { return lathe_state(); }

// The 3 x 3 block: +X above, -X below, -Z left, +Z right; the corners are
// blank whatever the axis count.
int lathe_jog_button(int key) {
    switch (key) {
    case 1218: return 1080;
    case 1236: return 1082;
    case 1226: return 1078;
    case 1228: return 1075;
    default: return -1;
    }
}

int lathe_wheel_button(int key, int direction) {
    const bool forward = direction > 0;
    switch (key) {
    case 1218:
    case 1236: return forward ? 1080 : 1082;
    case 1226:
    case 1228: return forward ? 1075 : 1078;
    default: return 0;
    }
}

}  // namespace emul
