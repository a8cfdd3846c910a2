#pragma once
// The simulation's clock: simulated milliseconds that run at the rate of the
// feed and jog overrides and stand still while a feed hold pauses a move.
// It follows the program's tick count (platform/time), so tests drive it
// with a manual clock. All calls take the position lock, which also guards
// the simulated axes.

#include <cstdint>
#include <functional>

// Simulated now. Never goes backwards, even with the small timing noise the
// simulation adds to every reading.
uint32_t sim_clock_now();
void sim_clock_advance();
void sim_set_feed_percent(int percent);
// Stores the jog percentage; the rate follows at the next sim_set_feed_percent.
void sim_clock_set_jog_percent(int percent);
void sim_clock_pause(bool on);
bool sim_clock_paused();
int sim_clock_rate_percent();
int sim_clock_feed_percent();
int sim_clock_jog_percent();
// Back to 100 % everywhere, running, starting at the current tick count.
void sim_clock_reset();
// The noise source, 0..32767 (rand by default); tests install a constant.
void sim_clock_set_noise(std::function<int()> source);
