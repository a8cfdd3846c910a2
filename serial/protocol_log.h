#pragma once
// The protocol log KOSER.LOG: every chunk sent and received, time-stamped,
// in a file created anew each time the log opens. A log that cannot be
// created stays off; a write error closes it. Safe to use from the caller's
// thread and the reader thread at once.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

namespace koser {

inline constexpr char kLogFileName[] = "KOSER.LOG";

// "05-03-2012 9:7:30:45": day-month-year, then hours:minutes:seconds:hundredths
// of the local time (without the date part when `withDate` is false).
std::string FormatTimeStamp(std::chrono::system_clock::time_point when, bool withDate = true);

class ProtocolLog {
public:
    ~ProtocolLog();
    // Creates (empties) the log and writes its header; false when it cannot.
    bool Open(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const;
    void Sent(const void* data, std::size_t count);
    void Received(const void* data, std::size_t count);

private:
    void WriteLine(const char* prefix, const void* data, std::size_t count);
    bool WriteLocked(const std::string& bytes);

    mutable std::mutex lock_;
    std::FILE* file_ = nullptr;
};

}  // namespace koser
