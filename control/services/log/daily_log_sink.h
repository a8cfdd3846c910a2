#pragma once
// A log file of the day: "<folder>Control.<kind>.YYMMDD.log".
//
// The name is formed at the first entry after the folder is known and kept
// for the life of the program: a run past midnight stays with its file.
// Entries that come before the folder is known are held and written once it
// is, so nothing from the early start-up is lost or lands in a random
// current directory.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log/file_log_sink.h"

namespace shell {

class DailyLogSink : public platform::LogSink {
public:
    // `kind` is "Faults" or "Logs".
    explicit DailyLogSink(std::string kind);

    // The folder (ending in '/'); writes the entries held so far.
    void set_folder(const std::string& folder);

    bool write(const platform::LogEntry& entry) override;

    // Today's file (named now when no entry has named it); empty while the
    // folder is unknown.
    std::string file_name();
    // "<folder>Control.<kind>.*.log".
    std::string wildcard() const;
    const std::string& kind() const { return kind_; }

private:
    struct HeldEntry {
        platform::LogLevel level;
        std::chrono::system_clock::time_point time;
        std::string text;
    };
    static constexpr size_t kMaxHeld = 1000;

    std::string kind_;
    mutable std::mutex mutex_;
    std::string folder_;
    std::shared_ptr<platform::FileLogSink> file_;  // replaced only by set_folder
    std::vector<HeldEntry> held_;
};

}  // namespace shell
