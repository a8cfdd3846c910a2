/*
 * Tests the program log, which sorts messages by level into a faults file and a logs file named
 * after the day. The clock is fixed at noon on 15 March 2024, so the expected names carry 240315.
 * A test prepares App.ini if it needs settings, creates a log on the fixture's logger, calls Init
 * with the folder and then reads the files back. Masks and the number of days to keep come from
 * App.ini, so that file must be written before Init.
 */
#include <gtest/gtest.h>

#include "control/services/common/wall_clock.h"
#include "control/services/log/program_log.h"
#include "control/services/tests/test_files.h"
#include "platform/profile/profile.h"

namespace shell {
namespace {

using platform::LOG_DEBUG_ERR;
using platform::LOG_ERROR;
using platform::LOG_VERBOSE;
using testing::read_text;
using testing::write_text;

// 2024-03-15 12:00 local time.
std::time_t march_15() {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024.
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 15;
    t.tm_hour = 12;
    // -1 lets mktime find out whether summer time applies, so the result is noon in any time zone.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class ProgramLogTest : public ::testing::Test {
protected:
    void SetUp() override { platform::profile_cache_clear(); }

    // A missing file reads as an empty string, so a test for absent text also passes when there is
    // no file.
    std::string faults() { return read_text(data / "Control.Faults.240315.log"); }
    std::string logs() { return read_text(data / "Control.Logs.240315.log"); }

    // The wall clock and the logger's own time source are set to the same moment, so file names
    // and purge dates agree.
    ScopedWallClock clock{march_15};
    testing::TempDir data;
    platform::Logger logger{[] { return std::chrono::system_clock::from_time_t(march_15()); }};
};

TEST_F(ProgramLogTest, DefaultMasksSplitErrorsFromTheRest) {
    CCTLLog log(logger);
    // Written before Init, this message has no file to go to yet; it must be kept and appear ahead
    // of the log's own first line.
    log.Write("written before the folder is known\n", LOG_VERBOSE);
    log.Init(data.folder());
    log.Write("Axis X following error", LOG_ERROR);
    log.Write("driver fault", LOG_DEBUG_ERR);
    log.Write("Program started\n", LOG_VERBOSE);

    EXPECT_EQ(log.GetFaultFileName(), (data / "Control.Faults.240315.log").string());
    // With true the name is a search pattern, with * in place of the date.
    EXPECT_EQ(log.GetLogFileName(true), data.folder() + "Control.Logs.*.log");
    const std::string f = faults(), l = logs();
    // The level name is padded to ten characters between two tabs, and a message without a line
    // feed gets one.
    EXPECT_NE(f.find("\tError     \tAxis X following error\n"), std::string::npos);
    EXPECT_NE(f.find("\tDebugErr  \tdriver fault\n"), std::string::npos);
    EXPECT_EQ(f.find("Program started"), std::string::npos);
    EXPECT_EQ(l.find("following error"), std::string::npos);
    EXPECT_NE(l.find("\tVerbose   \twritten before the folder is known\n"), std::string::npos);
    EXPECT_NE(l.find("\tVerbose   \tInitializing Logging Services...\n"), std::string::npos);
    EXPECT_NE(l.find("\tProgram started\n"), std::string::npos);
    EXPECT_EQ(l.find("\n\n"), std::string::npos);  // a trailing line feed adds no empty line
    EXPECT_LT(l.find("before the folder"), l.find("Initializing"));
}

TEST_F(ProgramLogTest, MasksAreReadAtStartAndStoredOnlyWhenChanged) {
    write_text(data / "App.ini", "[Log]\r\nLogToFaultMask=0\r\nLogToLogMask=0\r\n");
    {
        CCTLLog log(logger);
        log.Init(data.folder());
        // With both masks 0 no level is logged, so the dump below returns 0 although its file
        // exists.
        EXPECT_FALSE(log.IsActive());
        log.Write("nothing", LOG_ERROR);
        write_text(data / "dump.txt", "x");
        EXPECT_EQ(log.DumpFile((data / "dump.txt").string(), LOG_VERBOSE), 0);
        // Setting the value already in force returns 0 and must not write App.ini, which is
        // compared as raw text below.
        EXPECT_EQ(log.SetFaultMask(0), 0);
        log.Shutdown();
    }
    EXPECT_FALSE(std::filesystem::exists(data / "Control.Faults.240315.log"));
    EXPECT_EQ(read_text(data / "App.ini"), "[Log]\r\nLogToFaultMask=0\r\nLogToLogMask=0\r\n");

    CCTLLog log(logger);
    log.Init(data.folder());
    EXPECT_EQ(log.SetLogMask(CCTLLog::kDefaultLogMask), 1);
    EXPECT_TRUE(log.IsLogLevel(LOG_VERBOSE));
    log.Shutdown();
    // The mask is stored as a signed decimal: -786433 is 0xFFF3FFFF, all bits set but 18 and 19.
    EXPECT_EQ(platform::get_private_profile_string("Log", "LogToLogMask", "", data / "App.ini"), "-786433");
}

TEST_F(ProgramLogTest, PurgeKeepsTheConfiguredNumberOfDays) {
    // The text of DeleteOlderThan and the dates whose files must survive. Counted back from
    // 240315, 2 days keep 240313 and later, and 0 keeps only the current day.
    struct Case {
        const char* days;
        std::vector<std::string> kept;
    } cases[] = {
        {"", {"240313", "240314", "240315"}},  // default 2 days
        {"0", {"240315"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        // App.ini is rewritten directly on disk in each round, so the cache must be emptied for
        // the new value to be read.
        platform::profile_cache_clear();
        write_text(data / "App.ini", std::string("[Log]\r\nDeleteOlderThan=") + c.days + "\r\n");
        for (const char* date : {"231231", "240312", "240313", "240314", "240315"}) {
            write_text(data / (std::string("Control.Faults.") + date + ".log"), "f");
            write_text(data / (std::string("Control.Logs.") + date + ".log"), "l");
        }
        // Only names of the exact form are purged: the first has no date, and the second has an
        // old date but differs in case.
        write_text(data / "Control.Logs.backup.log", "not ours");
        write_text(data / "CONTROL.LOGS.231231.LOG", "not ours either");
        CCTLLog log(logger);
        log.Init(data.folder());
        for (const char* date : {"231231", "240312", "240313", "240314", "240315"}) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), date) != c.kept.end();
            EXPECT_EQ(std::filesystem::exists(data / (std::string("Control.Faults.") + date + ".log")), kept) << date;
            EXPECT_EQ(std::filesystem::exists(data / (std::string("Control.Logs.") + date + ".log")), kept) << date;
        }
        EXPECT_TRUE(std::filesystem::exists(data / "Control.Logs.backup.log"));
        EXPECT_TRUE(std::filesystem::exists(data / "CONTROL.LOGS.231231.LOG"));
        // 240312 is too old in both cases, so its deletion is reported in either round.
        const std::string expected =
            "Deleted old Fault log file '" + (data / "Control.Faults.240312.log").string() + "'";
        EXPECT_NE(logs().find(expected), std::string::npos);
        std::filesystem::remove(data / "Control.Logs.240315.log");
    }
}

TEST_F(ProgramLogTest, DumpAndDetailsOfAFile) {
    CCTLLog log(logger);
    log.Init(data.folder());
    // The percent signs check that file text is logged as it stands and not taken as a format.
    write_text(data / "Machine.ini", "[Settings]\r\nFeed=100%d %s\r\n");
    EXPECT_EQ(log.DumpFile((data / "Machine.ini").string(), LOG_VERBOSE), 1);
    // A file that cannot be opened gives 0, but the attempt still leaves an error line in the log.
    EXPECT_EQ(log.DumpFile((data / "absent.ini").string(), LOG_VERBOSE), 0);
    EXPECT_EQ(log.FileDetails((data / "Machine.ini").string(), LOG_VERBOSE), 1);
    const std::string l = logs();
    EXPECT_NE(l.find("\tDumping File: " + (data / "Machine.ini").string() + "\n"), std::string::npos);
    EXPECT_NE(l.find("\tFeed=100%d %s\n"), std::string::npos);
    EXPECT_NE(l.find("\t\tError Opening the file!\n"), std::string::npos);
    // 12 bytes for the section line and 15 for the Feed line, both counted with their \r\n.
    EXPECT_NE(l.find("\tFile Size:     27 Bytes\n"), std::string::npos);
    EXPECT_NE(l.find("\tModified Time: "), std::string::npos);
}

}  // namespace
}  // namespace shell
