/*
 * Runs the file sink against real files in a temporary folder that each test creates and deletes.
 * Some tests write through a Logger, with a clock they can set or from many threads, and compare
 * the file's content; others call the sink directly to see its results and when it names its file.
 */
#include "platform/log/file_log_sink.h"

#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/log/logger.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// Takes the calendar month, 1 to 12, and the full year. The time is built in the local zone and
// log lines are written in local time, so the expected strings hold in whatever zone the test
// runs.
system_clock::time_point local_time(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime decide whether daylight saving applies; 0 would claim that it
    // does not and could shift summer times by an hour.
    local.tm_isdst = -1;
    return system_clock::from_time_t(std::mktime(&local));
}

std::string read_all(const fs::path& file) {
    // Binary mode keeps line ends exactly as they were written.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileLogSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        folder_ = fs::path(::testing::TempDir()) / ("log_test_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(FileLogSinkTest, AppendsTimeStampedLinesAfterWhatTheFileHolds) {
    const fs::path file = folder_ / "Control.Logs.240105.log";
    // The temporary stream closes at the end of this statement, so the line is in the file before
    // the sink appends.
    std::ofstream(file) << "earlier line\n";
    auto now = local_time(2024, 1, 5, 13, 4, 5);
    Logger logger([&now] { return now; });
    logger.add_sink(std::make_shared<FileLogSink>(file));

    logger.write(LOG_ERROR, "Spindle stalled\n");
    // The logger's clock reads this variable by reference. Going back to the morning shows the AM
    // form, and that lines stay in the order written, not in order of time.
    now = local_time(2024, 1, 5, 9, 8, 7);
    // Level 40 wraps to bit 8, which the default mask contains, but has no name, so the line shows
    // "Unknown ".
    logger.write(static_cast<LogLevel>(40), "odd level");

    EXPECT_EQ(read_all(file),
              "earlier line\n"
              "01/05/24 13:04:05 PM\tError     \tSpindle stalled\n"
              "01/05/24 09:08:07 AM\tUnknown \todd level\n");
}

TEST_F(FileLogSinkTest, FileIsNamedAtTheFirstEntryAndThenKept) {
    // Counts calls of the namer; a second call would produce day2.log.
    int named = 0;
    auto sink = std::make_shared<FileLogSink>([&] {
        ++named;
        return folder_ / ("day" + std::to_string(named) + ".log");
    });
    EXPECT_FALSE(fs::exists(folder_ / "day1.log")) << "nothing written, nothing created";
    const LogEntry entry{.level = LOG_VERBOSE, .time = system_clock::now(), .text = "x"};
    EXPECT_TRUE(sink->write(entry));
    EXPECT_TRUE(sink->write(entry));
    EXPECT_EQ(named, 1);
    EXPECT_EQ(sink->file(), folder_ / "day1.log");
    EXPECT_FALSE(fs::exists(folder_ / "day2.log"));
}

TEST_F(FileLogSinkTest, FileThatCannotBeWrittenLosesTheLineQuietly) {
    FileLogSink missing_folder(folder_ / "no such folder" / "x.log");
    // The path is an existing folder, which cannot be opened as a file to append to.
    FileLogSink a_folder(folder_);
    const LogEntry entry{.level = LOG_ERROR, .time = system_clock::now(), .text = "lost"};
    EXPECT_FALSE(missing_folder.write(entry));
    EXPECT_FALSE(a_folder.write(entry));
    EXPECT_FALSE(append_to_file("", "x"));
}

TEST_F(FileLogSinkTest, LinesFromManyThreadsNeverInterleave) {
    const fs::path file = folder_ / "busy.log";
    Logger logger;
    logger.add_sink(std::make_shared<FileLogSink>(file));
    constexpr int threads = 8;
    constexpr int lines_each = 200;
    // A long tail on each line makes a torn or mixed line show up, as it would no longer end in
    // the full padding.
    const std::string padding(300, '.');
    {
        // The jthreads join when this block ends, so the writes are finished before the file is
        // read.
        std::vector<std::jthread> writers;
        for (int t = 0; t < threads; ++t) {
            writers.emplace_back([&, t] {
                for (int i = 0; i < lines_each; ++i) {
                    logger.write(LOG_VERBOSE, "t" + std::to_string(t) + " #" + std::to_string(i) + padding);
                }
            });
        }
    }
    std::ifstream in(file);
    std::set<std::string> seen;
    for (std::string line; std::getline(in, line);) {
        const auto text = line.substr(line.rfind('\t') + 1);
        ASSERT_TRUE(text.ends_with(padding)) << line;
        seen.insert(text);
    }
    // Thread and line number make each text unique, so 8 * 200 = 1600 different texts must be
    // found; a lost line leaves fewer.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(threads * lines_each));
}

}  // namespace
}  // namespace platform
