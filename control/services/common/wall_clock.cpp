/*
 * Supplies the time of day from a replaceable source and turns times into local fields and
 * fixed-width text. The replacement is shared by the whole process and guarded by a mutex.
 */
#include "control/services/common/wall_clock.h"

#include <cstdio>
#include <mutex>

namespace shell {
namespace {

std::mutex clock_mutex;
std::function<std::time_t()> replacementClock;

}  // namespace

std::time_t wall_now() {
    {
        std::lock_guard guard(clock_mutex);
        // The replacement runs with the mutex held, so it must not itself call wall_now or
        // set_wall_clock.
        if (replacementClock) return replacementClock();
    }
    return std::time(nullptr);
}

void set_wall_clock(std::function<std::time_t()> clock) {
    std::lock_guard guard(clock_mutex);
    replacementClock = std::move(clock);
}

std::tm local_time(std::time_t t) {
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::string format_mdy(const std::tm& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    return text;
}

std::string format_hms(const std::tm& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

}  // namespace shell
