#pragma once
// Waits generously for a condition that another thread brings about: tests
// run on loaded machines and under sanitizers, so only the outcome counts,
// never how long it took.

#include <chrono>
#include <functional>
#include <thread>

namespace platform::testing {

inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace platform::testing
