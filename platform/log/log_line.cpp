#include "platform/log/log_line.h"

#include <cstdio>
#include <ctime>

namespace platform {

std::string format_log_time(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // Written by hand, not with strftime("%x %X %p"), so that a locale set
    // by the user interface cannot change the form of the lines.
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d %s", local.tm_mon + 1, local.tm_mday,
                  local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

std::string format_log_line(const LogEntry& entry) {
    std::string line = format_log_time(entry.time);
    line += '\t';
    line += log_level_name(entry.level);
    line += '\t';
    line += entry.text;
    line += '\n';
    return line;
}

}  // namespace platform
