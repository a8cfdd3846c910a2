// The wait for the controller's first ready answer is bounded in real time:
// a machine whose clock runs faster than real time (a simulated run at
// --speed) must still give the link its whole bound.
#include <gtest/gtest.h>

#include <chrono>

#include "control/backends/networked/device/csiegctl.h"
#include "control/kernel/core/control_context.h"
#include "platform/time/clock.h"
#include "platform/time/scaled_clock.h"

namespace networked {
namespace {

TEST(ReadyWait, TheBoundIsRealTimeWhateverTheProgramsClock) {
    platform::ScaledClock fast(1000);
    platform::ScopedClock useFast(fast);
    ControlContext ctx;
    CSiegCtl device(&ctx);  // no controller: never ready
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(device.WaitForReadyInputs(300));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace networked
