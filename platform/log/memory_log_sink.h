#pragma once
// A log sink that keeps entries in memory, for tests and for showing recent
// entries.

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log/log_sink.h"

namespace platform {

struct KeptLogEntry {
    LogLevel level = LOG_VERBOSE;
    std::chrono::system_clock::time_point time;
    std::string text;

    bool operator==(const KeptLogEntry&) const = default;
};

class MemoryLogSink : public LogSink {
public:
    bool write(const LogEntry& entry) override;

    std::vector<KeptLogEntry> entries() const;
    std::vector<std::string> texts() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<KeptLogEntry> entries_;
};

}  // namespace platform
