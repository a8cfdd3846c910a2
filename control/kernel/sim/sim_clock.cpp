/*
 * Turns the program's tick count into simulated milliseconds that can be slowed, sped up or
 * paused. Time already settled sits in base; a reading adds the ticks since lastTick, scaled by
 * ratePercent, and remembers the result in current. Whatever changes the rate or starts a pause
 * must settle the elapsed ticks first, or they would be counted at the wrong rate. The position
 * lock guards this state and is taken again by callers that already hold it, such as
 * sim_start_plan, so it must be recursive.
 */
#include "control/kernel/sim/sim_clock.h"

#include <cstdlib>
#include <mutex>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "platform/time/clock.h"

namespace {

struct SimClock {
    uint32_t current = 0;
    uint32_t base = 0;
    uint32_t lastTick = 0;
    bool paused = false;
    int feedPercent = 100;
    int jogPercent = 100;
    int ratePercent = 100;
    std::function<int()> noise = [] { return std::rand() % 32768; };
};

SimClock& clock_state() {
    static SimClock state;
    return state;
}

// The product is formed in 64 bits so a long interval cannot overflow; fractions are dropped, so
// 25 ticks at 50 % give 12.
uint32_t scaled(uint32_t elapsed, int rate) {
    return static_cast<uint32_t>((static_cast<int64_t>(elapsed) * rate) / 100);
}

void advance_locked(SimClock& c) {
    const uint32_t t = platform::tick_count();
    c.base += scaled(t - c.lastTick, c.ratePercent);
    c.lastTick = t;
    c.current = c.base;
}

}  // namespace

uint32_t sim_clock_now() {
    std::lock_guard lock(ctl_position_lock());
    SimClock& c = clock_state();
    if (c.paused || c.ratePercent == 0) return c.current;
    // The noise range 0..32767 maps to 0..5 ticks, so a reading may come out lower than the one
    // before; the test below then keeps the earlier value.
    const uint32_t jitter = static_cast<uint32_t>(c.noise() * 5 / 32767);
    const uint32_t now = c.base + scaled(jitter + platform::tick_count() - c.lastTick, c.ratePercent);
    if (platform::tick_not_before(now, c.current)) c.current = now;
    return c.current;
}

void sim_clock_advance() {
    std::lock_guard lock(ctl_position_lock());
    advance_locked(clock_state());
}

void sim_set_feed_percent(int percent) {
    std::lock_guard lock(ctl_position_lock());
    SimClock& c = clock_state();
    advance_locked(c);
    c.feedPercent = percent;
    c.ratePercent = percent * c.jogPercent / 100;
}

void sim_clock_pause(bool on) {
    std::lock_guard lock(ctl_position_lock());
    SimClock& c = clock_state();
    // A repeated resume must not reach the lastTick reset below, which would discard time that has
    // been running.
    if (c.paused == on) return;
    if (on)
        advance_locked(c);  // the time so far counts
    else
        c.lastTick = platform::tick_count();  // the paused time does not
    c.paused = on;
}

bool sim_clock_paused() {
    std::lock_guard lock(ctl_position_lock());
    return clock_state().paused;
}

int sim_clock_rate_percent() {
    std::lock_guard lock(ctl_position_lock());
    return clock_state().ratePercent;
}

int sim_clock_feed_percent() {
    std::lock_guard lock(ctl_position_lock());
    return clock_state().feedPercent;
}

int sim_clock_jog_percent() {
    std::lock_guard lock(ctl_position_lock());
    return clock_state().jogPercent;
}

void sim_clock_set_jog_percent(int percent) {
    std::lock_guard lock(ctl_position_lock());
    clock_state().jogPercent = percent;
}

void sim_clock_reset() {
    std::lock_guard lock(ctl_position_lock());
    SimClock& c = clock_state();
    // The noise source outlives the reset, so a constant installed by a test stays in force.
    auto noise = std::move(c.noise);
    c = SimClock{};
    c.noise = std::move(noise);
    c.lastTick = platform::tick_count();
}

void sim_clock_set_noise(std::function<int()> source) {
    std::lock_guard lock(ctl_position_lock());
    clock_state().noise = source ? std::move(source) : [] { return std::rand() % 32768; };
}
