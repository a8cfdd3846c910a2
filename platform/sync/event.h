#pragma once
// Events in the manner the controller code was designed around: manual or
// automatic reset, timed waits, and waiting for the first of several.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace platform {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr int kWaitTimeout = -1;

class Event {
public:
    // A manual-reset event stays set until reset(); an automatic one lets
    // exactly one waiter through per set() and clears itself.
    explicit Event(bool manual_reset = true, bool initially_set = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    bool is_set() const { return signalled_.load(); }  // inline: a recorder asks at every move
    // True when the event was signalled, false on time-out.
    bool wait(uint32_t timeout_ms = kInfinite);

private:
    friend int wait_any(std::span<Event* const> events, uint32_t timeout_ms);
    bool try_take();  // caller holds the shared event lock

    const bool manual_reset_;
    std::atomic<bool> signalled_;
};

// Waits until one of the events is signalled; returns its index (the lowest
// when several are), or kWaitTimeout.
int wait_any(std::span<Event* const> events, uint32_t timeout_ms);
inline int wait_any(std::initializer_list<Event*> events, uint32_t timeout_ms) {
    return wait_any(std::span<Event* const>(events.begin(), events.size()), timeout_ms);
}

}  // namespace platform
