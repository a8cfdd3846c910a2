#pragma once
// The program log: two daily files in the user's data folder, a fault file
// and a log file, each taking the levels set in its mask. By default errors
// (levels 18 and 19) go to the fault file and everything else to the log
// file. Entries are written through the platform logger (platform::log_printf
// with a format fixed in the code, or platform::log_message with a text).

#include <cstdint>
#include <memory>
#include <string>

#include "control/services/log/daily_log_sink.h"
#include "platform/log/logger.h"

namespace shell {

class CCTLLog {
public:
    static constexpr uint32_t kDefaultFaultMask = 0xC0000u;   // levels 18, 19
    static constexpr uint32_t kDefaultLogMask = 0xFFF3FFFFu;  // all but 18, 19
    static constexpr int kDefaultDeleteOlderThan = 2;         // days

    // The program's log, bound to platform::program_log(); made at first use.
    static CCTLLog& GetInstance();

    // A log writing through `logger` (tests use a logger of their own).
    explicit CCTLLog(platform::Logger& logger);
    ~CCTLLog();
    CCTLLog(const CCTLLog&) = delete;
    CCTLLog& operator=(const CCTLLog&) = delete;

    // Start-up, once the data folder is known: entries held until now are
    // written, the masks are read from the user's `App.ini` [Log] in that
    // folder and old files are removed.
    int Init(const std::string& data_folder);
    // End of the program: stores changed masks back into [Log].
    int Shutdown();

    int Write(const std::string& message, platform::LogLevel level);
    void PurgeOldFiles();

    std::string GetFaultFileName(bool wildcard = false);
    std::string GetLogFileName(bool wildcard = false);

    bool IsFaultLevel(platform::LogLevel level) const;
    bool IsLogLevel(platform::LogLevel level) const;
    bool IsActive() const;
    uint32_t GetFaultMask() const;
    uint32_t GetLogMask() const;
    int SetFaultMask(uint32_t mask);
    int SetLogMask(uint32_t mask);

    // Copies a text file line by line into the log; 0 when logging is off
    // or the file cannot be read.
    int DumpFile(const std::string& path, platform::LogLevel level);
    // The modification date and the size of a file.
    int FileDetails(const std::string& path, platform::LogLevel level);

private:
    void Purge(DailyLogSink& sink, const char* what, int cut_off);
    std::string UserIni() const;

    platform::Logger& logger_;
    std::shared_ptr<DailyLogSink> fault_sink_;
    std::shared_ptr<DailyLogSink> log_sink_;
    platform::Logger::RouteId fault_route_;
    platform::Logger::RouteId log_route_;
    std::string data_folder_;
    bool masks_changed_ = false;
};

// The program's log (CCTLLog::GetInstance) used by the two file helpers.
int log_dump_file(const std::string& path, platform::LogLevel level);
int log_file_details(const std::string& path, platform::LogLevel level);

}  // namespace shell
