/*
 * Ties the platform logger to two daily files, one for faults and one for the rest, each behind a
 * route with its own level mask. The sinks are attached at construction and hold their entries
 * until Init gives them the data folder, loads the masks from the ini file and purges old files.
 * Changes made through SetFaultMask and SetLogMask are remembered in masks_changed_ and reach the
 * ini file only in Shutdown.
 */
#include "control/services/log/program_log.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "control/services/common/wall_clock.h"
#include "platform/files/files.h"
#include "platform/profile/profile_file.h"

namespace shell {
namespace {

constexpr const char* kLogSection = "Log";
constexpr const char* kSeparator = "//------------------------------------------";

// yy * 10000 + mm * 100 + dd of a local date.
int date_number(std::time_t t) {
    // 15 March 2024 gives 24 * 10000 + 3 * 100 + 15 = 240315, the same number file_date reads from
    // a name. Within one century a smaller number is an earlier day, which is what Purge compares.
    const std::tm d = local_time(t);
    return (d.tm_year % 100) * 10000 + (d.tm_mon + 1) * 100 + d.tm_mday;
}

// The YYMMDD of one of our file names ("Control.Logs.240315.log"); -1 for a
// name of another form, which is never ours to delete.
int file_date(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < 6) return -1;
    // In "Control.Logs.240315.log" the last dot is at index 19, so the digits are taken from 13 to
    // 18 and the dot before them is at 12.
    const std::string digits = name.substr(dot - 6, 6);
    if (name[dot - 7] != '.' || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits);
}

// Spelled exactly as we write them: on Linux "CONTROL.LOGS.240315.LOG" is
// another program's file.
bool matches_wildcard(const std::string& name, const std::string& kind) {
    // The length test asks for at least one character between prefix and ".log", so the two cannot
    // share a dot: "Control.Logs.log" is refused. Whether that middle part is a date is left to
    // file_date.
    const std::string prefix = "Control." + kind + ".";
    return name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".log");
}

}  // namespace

CCTLLog& CCTLLog::GetInstance() {
    // Allocated and never deleted, so the destructor does not run for it at exit and code that
    // logs late still finds its routes in place.
    static CCTLLog* instance = new CCTLLog(platform::program_log());  // lives until exit
    return *instance;
}

CCTLLog::CCTLLog(platform::Logger& logger)
    : logger_(logger),
      fault_sink_(std::make_shared<DailyLogSink>("Faults")),
      log_sink_(std::make_shared<DailyLogSink>("Logs")) {
    // The fault file first, then the log file: the order of the routes.
    fault_route_ = logger_.add_sink(fault_sink_, kDefaultFaultMask);
    log_route_ = logger_.add_sink(log_sink_, kDefaultLogMask);
}

CCTLLog::~CCTLLog() {
    // Only detaches the sinks from the logger; changed masks are stored by Shutdown, not here.
    logger_.remove_sink(fault_route_);
    logger_.remove_sink(log_route_);
}

std::string CCTLLog::UserIni() const { return data_folder_ + "App.ini"; }

int CCTLLog::Init(const std::string& data_folder) {
    data_folder_ = platform::add_trailing_separator(data_folder);
    // The folder goes in before anything else, so the held entries are written ahead of the
    // message below.
    fault_sink_->set_folder(data_folder_);
    log_sink_->set_folder(data_folder_);
    logger_.write(platform::LOG_VERBOSE, "Initializing Logging Services...");
    const platform::ProfileFile ini(UserIni());
    // The current mask is the default, so a missing entry changes nothing. The logger is called
    // directly rather than through SetFaultMask, so that loading a mask does not mark it as
    // changed and cause it to be written back.
    logger_.set_level_mask(fault_route_, static_cast<uint32_t>(ini.GetInt(kLogSection, "LogToFaultMask",
                                                                          static_cast<int>(GetFaultMask()))));
    logger_.set_level_mask(
        log_route_, static_cast<uint32_t>(ini.GetInt(kLogSection, "LogToLogMask", static_cast<int>(GetLogMask()))));
    PurgeOldFiles();
    return 1;
}

int CCTLLog::Shutdown() {
    logger_.write(platform::LOG_VERBOSE, "Shutting down Logging Services...");
    // Without a data folder UserIni would be a bare "App.ini" in the current directory, so nothing
    // is stored when Init has not run.
    if (masks_changed_ && !data_folder_.empty()) {
        const platform::ProfileFile ini(UserIni());
        ini.WriteInt(kLogSection, "LogToFaultMask", static_cast<int32_t>(GetFaultMask()));
        // The cast keeps the bits: the default log mask 0xFFF3FFFF is passed as -786433, and the
        // cast back to uint32_t in Init restores it.
        ini.WriteInt(kLogSection, "LogToLogMask", static_cast<int32_t>(GetLogMask()));
        // A second Shutdown writes nothing unless a mask has changed again.
        masks_changed_ = false;
    }
    return 1;
}

int CCTLLog::Write(const std::string& message, platform::LogLevel level) {
    logger_.write(level, message);
    return 1;
}

void CCTLLog::PurgeOldFiles() {
    if (data_folder_.empty()) return;
    const int days = platform::ProfileFile(UserIni()).GetInt(kLogSection, "DeleteOlderThan", kDefaultDeleteOlderThan);
    // The days are taken off the time, not off the date number, so month ends come out right: two
    // days before 1 March 2024 is 240228, where 240301 - 2 would be no date. A file dated on the
    // cut-off day itself is kept.
    const int cut_off = date_number(wall_now() - static_cast<std::time_t>(days) * 86400);
    Purge(*fault_sink_, "Fault log", cut_off);
    Purge(*log_sink_, "log", cut_off);
}

void CCTLLog::Purge(DailyLogSink& sink, const char* what, int cut_off) {
    std::error_code ec;
    // Paths are collected first and removed after the loop, because it is unspecified whether a
    // directory iterator notices files deleted under it.
    std::vector<std::filesystem::path> old_files;
    // A folder that cannot be opened sets `ec` and gives an empty loop, so nothing is purged.
    for (const auto& entry : std::filesystem::directory_iterator(data_folder_, ec)) {
        const std::string name = entry.path().filename().string();
        if (!matches_wildcard(name, sink.kind())) continue;
        const int date = file_date(name);
        if (date >= 0 && date < cut_off) old_files.push_back(entry.path());
    }
    for (const auto& path : old_files) {
        std::error_code removed;
        // False when the file is already gone or cannot be removed; it is then passed over without
        // an entry, and the next purge finds it again if it is still there.
        if (std::filesystem::remove(path, removed)) {
            logger_.write(platform::LOG_VERBOSE, platform::format_printf<const char*, std::string>(
                                                     "Deleted old %s file '%s'", what, path.string()));
        }
    }
}

std::string CCTLLog::GetFaultFileName(bool wildcard) {
    return wildcard ? fault_sink_->wildcard() : fault_sink_->file_name();
}

std::string CCTLLog::GetLogFileName(bool wildcard) { return wildcard ? log_sink_->wildcard() : log_sink_->file_name(); }

bool CCTLLog::IsFaultLevel(platform::LogLevel level) const { return platform::mask_has_level(GetFaultMask(), level); }

bool CCTLLog::IsLogLevel(platform::LogLevel level) const { return platform::mask_has_level(GetLogMask(), level); }

bool CCTLLog::IsActive() const { return GetFaultMask() != 0 || GetLogMask() != 0; }

uint32_t CCTLLog::GetFaultMask() const { return logger_.level_mask(fault_route_); }
uint32_t CCTLLog::GetLogMask() const { return logger_.level_mask(log_route_); }

int CCTLLog::SetFaultMask(uint32_t mask) {
    const bool changed = logger_.set_level_mask(fault_route_, mask);
    // The flag is only added to, so a later call that changes nothing does not lose an earlier
    // change.
    masks_changed_ = masks_changed_ || changed;
    return changed ? 1 : 0;
}

int CCTLLog::SetLogMask(uint32_t mask) {
    const bool changed = logger_.set_level_mask(log_route_, mask);
    masks_changed_ = masks_changed_ || changed;
    return changed ? 1 : 0;
}

int CCTLLog::DumpFile(const std::string& path, platform::LogLevel level) {
    // With both masks at 0 no level would reach either file, so the file is not even opened.
    if (!IsActive()) return 0;
    logger_.write(level, kSeparator);
    logger_.write(level, "Dumping File: " + path);
    logger_.write(level, kSeparator);
    std::ifstream in(path);
    // The failure is recorded between the separators as well, so the log shows that a dump was
    // tried.
    if (!in) {
        logger_.write(level, "\tError Opening the file!");
        logger_.write(level, kSeparator);
        return 0;
    }
    // Each line goes in as text: a '%' in the file is written as it is.
    for (std::string line; std::getline(in, line);) {
        // getline removes only the '\n'; the '\r' of a Windows text file would otherwise end up in
        // the entry.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        logger_.write(level, line);
    }
    logger_.write(level, kSeparator);
    return 1;
}

int CCTLLog::FileDetails(const std::string& path, platform::LogLevel level) {
    if (!IsActive()) return 0;
    logger_.write(level, kSeparator);
    logger_.write(level, "File Details for " + path);
    logger_.write(level, kSeparator);
    struct stat status {};
    int result = 0;
    // `result` becomes 1 only when stat succeeds; the closing separator is written either way.
    if (::stat(path.c_str(), &status) == 0) {
        const std::tm modified = local_time(status.st_mtime);
        logger_.write(level, "Modified Time: " + format_mdy(modified));
        logger_.write(level, "File Size:     " + std::to_string(status.st_size) + " Bytes");
        result = 1;
    } else {
        logger_.write(level, "\tError Getting File Stats!");
    }
    logger_.write(level, kSeparator);
    return result;
}

int log_dump_file(const std::string& path, platform::LogLevel level) {
    return CCTLLog::GetInstance().DumpFile(path, level);
}

int log_file_details(const std::string& path, platform::LogLevel level) {
    return CCTLLog::GetInstance().FileDetails(path, level);
}

}  // namespace shell
