#pragma once
// The protocol log KOSER.LOG: every chunk sent and received, time-stamped,
// in a file created anew each time the log opens. A log that cannot be
// created stays off; a write error closes it. Safe to use from the caller's
// thread and the reader thread at once.
//
// A line that would take the log past its size limit first moves it to
// KOSER.LOG.1 (replacing the one before) and starts a new KOSER.LOG, so a
// flooded line never fills the disk: at most two logs are kept.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

namespace koser {

inline constexpr char kLogFileName[] = "KOSER.LOG";
inline constexpr char kPreviousLogSuffix[] = ".1";
// 4 MiB: over half an hour of a line flooded at 19200 baud, time stamps
// included; with the previous file at most 8 MiB on disk.
inline constexpr std::uintmax_t kLogRotateBytes = 4u << 20;

// "05-03-2012 9:7:30:45": day-month-year, then hours:minutes:seconds:hundredths
// of the local time (without the date part when `withDate` is false).
std::string FormatTimeStamp(std::chrono::system_clock::time_point when, bool withDate = true);

class ProtocolLog {
public:
    explicit ProtocolLog(std::uintmax_t rotateBytes = kLogRotateBytes) : rotateBytes_(rotateBytes) {}
    ~ProtocolLog();
    // Creates (empties) the log and writes its header; false when it cannot.
    bool Open(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const;
    void Sent(const void* data, std::size_t count);
    void Received(const void* data, std::size_t count);

private:
    void WriteLine(const char* prefix, const void* data, std::size_t count);
    bool OpenLocked();
    bool WriteLocked(const std::string& bytes);
    // Keeps the full log as the previous one and starts a new one.
    bool RotateLocked();

    const std::uintmax_t rotateBytes_;
    mutable std::mutex lock_;
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::uintmax_t size_ = 0;
    bool linesWritten_ = false;
};

}  // namespace koser
