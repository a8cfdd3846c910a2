#pragma once
// Calendar time for dated texts and files (log names, stamps, headers).
//
// The shell asks `wall_now()` for the time of day so that tests can put the
// calendar at a chosen date; the program uses the system clock.

#include <ctime>
#include <functional>
#include <string>

namespace shell {

std::time_t wall_now();

// Installs a replacement clock; an empty function restores the system clock.
void set_wall_clock(std::function<std::time_t()> clock);

// Local calendar fields of a time.
std::tm local_time(std::time_t t);

// "%02d/%02d/%02d" month, day, four-digit year.
std::string format_mdy(const std::tm& t);
// "%02d:%02d:%02d" in 24-hour form.
std::string format_hms(const std::tm& t);

// Installs a wall clock for a scope (a test) and restores the system clock.
class ScopedWallClock {
public:
    explicit ScopedWallClock(std::function<std::time_t()> clock) { set_wall_clock(std::move(clock)); }
    ~ScopedWallClock() { set_wall_clock({}); }
    ScopedWallClock(const ScopedWallClock&) = delete;
    ScopedWallClock& operator=(const ScopedWallClock&) = delete;
};

}  // namespace shell
