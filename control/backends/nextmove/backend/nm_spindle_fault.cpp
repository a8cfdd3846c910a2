/*
 * Clears a spindle fault through the one process-wide operator dialog if it is installed, else by
 * holding an output on while polling the fault bit up to a deadline.
 */
#include "control/backends/nextmove/backend/nm_spindle_fault.h"

#include <cmath>
#include <mutex>

#include "control/backends/nextmove/device/cnm.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

constexpr uint32_t kResetWaitMs = 5000;

std::mutex& dialog_lock() {
    static std::mutex lock;
    return lock;
}

SpindleFaultDialog& installed() {
    static SpindleFaultDialog dialog;
    return dialog;
}

}  // namespace

void nm_set_spindle_fault_dialog(SpindleFaultDialog dialog) {
    std::lock_guard guard(dialog_lock());
    installed() = std::move(dialog);
}

bool nm_show_spindle_fault_dialog(CNM& device) {
    SpindleFaultDialog dialog;
    {
        std::lock_guard guard(dialog_lock());
        // Copied under the lock and called after it is released, so a long-running dialog does not
        // block nm_set_spindle_fault_dialog.
        dialog = installed();
    }
    if (dialog) return dialog(device);
    return nm_reset_spindle_fault_output(device, [](int) { return true; });
}

bool nm_reset_spindle_fault_output(CNM& device, const std::function<bool(int percent)>& keep_waiting) {
    device.SetOutput(108, true);
    const uint64_t deadline = platform::now_ms() + kResetWaitMs;
    while (device.IsStatusBitSet(126)) {
        const uint64_t now = platform::now_ms();
        if (now >= deadline) break;
        // The check above keeps the unsigned difference positive; with 3750 ms left the percentage
        // is 100 - 75 = 25.
        const double left = static_cast<double>(deadline - now);
        if (!keep_waiting(100 - static_cast<int>(std::lround(left * 100.0 / kResetWaitMs)))) break;
        platform::sleep_ms(10);
    }
    // Read afresh, so a bit that cleared just as the wait ended still counts.
    const bool cleared = !device.IsStatusBitSet(126);
    device.SetOutput(108, false);
    return cleared;
}

}  // namespace nextmove
