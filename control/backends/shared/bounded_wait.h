#pragma once
// A wait on the device with a bound: past it the caller gives up and stops
// the run rather than hang on a card that no longer answers.

#include <cstdint>

#include "platform/time/clock.h"

// True once `done` holds; false when `ms` of the clock passed first. Looks
// again every `step_ms`.
template <typename Done>
bool hw_wait_for(Done done, uint32_t ms, uint32_t step_ms = 1) {
    const uint64_t deadline = platform::now_ms() + ms;
    while (!done()) {
        if (platform::now_ms() >= deadline) return false;
        platform::sleep_ms(step_ms);
    }
    return true;
}
