#pragma once
// The text form of a log entry as it appears in a log file.

#include <chrono>
#include <string>

#include "platform/log/log_sink.h"

namespace platform {

// Local date and time "MM/DD/YY HH:MM:SS AM" (24-hour clock, then AM or PM),
// always in this form whatever locale the program has set.
std::string format_log_time(std::chrono::system_clock::time_point time);

// "<time>\t<level name>\t<text>\n".
std::string format_log_line(const LogEntry& entry);

}  // namespace platform
