#pragma once
// Where log entries go: a file, memory for tests, later more.

#include <chrono>
#include <string_view>

#include "platform/log/log_level.h"

namespace platform {

struct LogEntry {
    LogLevel level = LOG_VERBOSE;
    std::chrono::system_clock::time_point time;
    std::string_view text;  // the message, without a trailing line end
};

// Receives entries from any thread at once; each sink guards its own state.
class LogSink {
public:
    virtual ~LogSink() = default;
    // Keeps the entry. False when it was lost (a file that cannot be written):
    // logging never stops the program and never reports through itself.
    virtual bool write(const LogEntry& entry) = 0;
};

}  // namespace platform
