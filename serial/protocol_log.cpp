/*
 * Writes sent and received chunks as time-stamped lines to a file of limited size. Both directions
 * meet in WriteLine, which starts a new file when needed and then writes. The functions ending in
 * Locked expect lock_ to be held already, since the mutex cannot be taken twice by one thread. A
 * null file_ means the log is off, and size_ and linesWritten_ describe the current file only.
 */
#include "serial/protocol_log.h"

#include <ctime>

namespace koser {

std::string FormatTimeStamp(std::chrono::system_clock::time_point when, bool withDate) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    char text[64];
    int used = 0;
    if (withDate)
        used =
            std::snprintf(text, sizeof text, "%02d-%02d-%02d ", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    // Goes on after the date, which takes 11 characters for a four-digit year. Milliseconds are
    // cut, not rounded: 457 gives "45" and 7 gives "00".
    std::snprintf(text + used, sizeof text - used, "%d:%d:%d:%02d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ms / 10));
    return text;
}

ProtocolLog::~ProtocolLog() { Close(); }

bool ProtocolLog::Open(const std::filesystem::path& file) {
    std::lock_guard guard(lock_);
    path_ = file;
    return OpenLocked();
}

bool ProtocolLog::OpenLocked() {
    if (file_) std::fclose(file_);
    // Reset before the header is written, so the header counts towards the size but not as a line.
    size_ = 0;
    linesWritten_ = false;
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) return false;
    return WriteLocked("*** Log file: " + path_.string() + "  created  at " +
                       FormatTimeStamp(std::chrono::system_clock::now()) + " ***\r\n");
}

bool ProtocolLog::RotateLocked() {
    std::fclose(file_);
    // Keeps OpenLocked from closing the same file a second time.
    file_ = nullptr;
    std::filesystem::path previous = path_;
    previous += kPreviousLogSuffix;
    std::error_code error;
    std::filesystem::rename(path_, previous, error);  // failing that, the log starts over in place
    return OpenLocked();
}

void ProtocolLog::Close() {
    std::lock_guard guard(lock_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool ProtocolLog::IsOpen() const {
    std::lock_guard guard(lock_);
    return file_ != nullptr;
}

void ProtocolLog::Sent(const void* data, std::size_t count) { WriteLine("", data, count); }

void ProtocolLog::Received(const void* data, std::size_t count) { WriteLine("...", data, count); }

void ProtocolLog::WriteLine(const char* prefix, const void* data, std::size_t count) {
    std::string line = prefix + FormatTimeStamp(std::chrono::system_clock::now()) + "  ";
    line.append(static_cast<const char*>(data), count);
    line += "\r\n";
    std::lock_guard guard(lock_);
    // A log of nothing but its header is not moved: the previous one stays.
    if (file_ && linesWritten_ && size_ + line.size() > rotateBytes_ && !RotateLocked()) return;
    // A line longer than the whole limit is still written, after at most one rotation.
    if (file_ && WriteLocked(line)) linesWritten_ = true;
}

// A write error closes the log: nothing half-written follows it.
bool ProtocolLog::WriteLocked(const std::string& bytes) {
    // Flushing after each write brings a delayed error to light here, while the log can still be
    // closed at once.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && std::fflush(file_) == 0) {
        size_ += bytes.size();
        return true;
    }
    std::fclose(file_);
    file_ = nullptr;
    return false;
}

}  // namespace koser
