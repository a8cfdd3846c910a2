/*
 * Routes log entries to a file named after the day, holding them in memory until set_folder
 * supplies the place. mutex_ guards the folder, the held entries and the file pointer; the file
 * itself is written outside the lock through a copied shared_ptr, which keeps it alive should
 * set_folder replace it meanwhile.
 */
#include "control/services/log/daily_log_sink.h"

#include <cstdio>

#include "control/services/common/wall_clock.h"
#include "platform/files/files.h"

namespace shell {

DailyLogSink::DailyLogSink(std::string kind) : kind_(std::move(kind)) {}

void DailyLogSink::set_folder(const std::string& folder) {
    std::vector<HeldEntry> held;
    std::shared_ptr<platform::FileLogSink> file;
    {
        std::lock_guard guard(mutex_);
        folder_ = platform::add_trailing_separator(folder);
        const std::string prefix = folder_ + "Control." + kind_ + ".";
        // The prefix is captured by value, so naming the file needs neither this object nor its
        // mutex. 5 March 2024 gives "240305".
        file_ = std::make_shared<platform::FileLogSink>([prefix]() -> std::filesystem::path {
            const std::tm today = local_time(wall_now());
            char date[40];
            std::snprintf(date, sizeof date, "%02d%02d%02d", today.tm_year % 100, today.tm_mon + 1, today.tm_mday);
            return prefix + date + ".log";
        });
        held.swap(held_);
        file = file_;
    }
    for (const auto& e : held) file->write({.level = e.level, .time = e.time, .text = e.text});
}

bool DailyLogSink::write(const platform::LogEntry& entry) {
    std::shared_ptr<platform::FileLogSink> file;
    {
        std::lock_guard guard(mutex_);
        if (!file_) {
            // The text is copied because it is written only later. The first 1000 entries are
            // kept; further ones are dropped and still return true.
            if (held_.size() < kMaxHeld) held_.push_back({entry.level, entry.time, std::string(entry.text)});
            return true;
        }
        file = file_;
    }
    return file->write(entry);
}

std::string DailyLogSink::file_name() {
    std::shared_ptr<platform::FileLogSink> file;
    {
        std::lock_guard guard(mutex_);
        if (!file_) return {};
        file = file_;
    }
    return file->file().string();
}

std::string DailyLogSink::wildcard() const {
    std::lock_guard guard(mutex_);
    return folder_ + "Control." + kind_ + ".*.log";
}

}  // namespace shell
