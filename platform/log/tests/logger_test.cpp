/*
 * Tests how the logger filters, stamps and trims entries, mostly with memory sinks whose content
 * is compared afterwards. The fixture splits the levels between two sinks with complementary
 * masks, so an entry lands in exactly one of them until a test changes a mask or removes a route.
 * The last test uses the log shared by the whole program and takes its sink off again.
 */
#include "platform/log/logger.h"

#include <gtest/gtest.h>

#include "platform/log/file_log_sink.h"
#include "platform/log/memory_log_sink.h"

namespace platform {
namespace {

// Bits 18 and 19: LOG_ERROR and LOG_DEBUG_ERR.
constexpr std::uint32_t fault_mask = 0xC0000u;   // errors
// The exact complement of fault_mask, so no level bit is in both or in neither.
constexpr std::uint32_t log_mask = 0xFFF3FFFFu;  // everything else

class LoggerTest : public ::testing::Test {
protected:
    // Members are initialised in the order declared: the sinks and the logger must stand before
    // the routes that use them.
    std::shared_ptr<MemoryLogSink> faults_ = std::make_shared<MemoryLogSink>();
    std::shared_ptr<MemoryLogSink> logs_ = std::make_shared<MemoryLogSink>();
    Logger logger_;
    Logger::RouteId fault_route_ = logger_.add_sink(faults_, fault_mask);
    Logger::RouteId log_route_ = logger_.add_sink(logs_, log_mask);
};

TEST_F(LoggerTest, EachSinkReceivesTheLevelsOfItsMask) {
    const struct {
        int level;
        bool to_faults;
        bool to_logs;
    } cases[] = {
        {LOG_VERBOSE, false, true}, {LOG_WARNING, false, true},  {LOG_ERROR, true, false}, {LOG_DEBUG_ERR, true, false},
        {LOG_DEBUG, false, true},   {LOG_SIEG_API, false, true}, {18 + 32, true, false},   {99, false, true},
    };
    // The last two cases wrap: 50 & 31 = 18 goes to the faults, 99 & 31 = 3 to the logs.
    for (const auto& c : cases) {
        // Both sinks are emptied for each case, so the counts below concern one entry.
        faults_->clear();
        logs_->clear();
        logger_.write(static_cast<LogLevel>(c.level), "entry");
        EXPECT_EQ(faults_->texts().size(), c.to_faults ? 1u : 0u) << c.level;
        EXPECT_EQ(logs_->texts().size(), c.to_logs ? 1u : 0u) << c.level;
    }
}

TEST_F(LoggerTest, MasksChangeAtRunTimeAndReportWhetherTheyChanged) {
    EXPECT_EQ(logger_.level_mask(fault_route_), fault_mask);
    EXPECT_FALSE(logger_.set_level_mask(fault_route_, fault_mask)) << "same value";
    // Mask 0 admits no level, yet the route stays and can be given a mask again.
    EXPECT_TRUE(logger_.set_level_mask(fault_route_, 0));
    EXPECT_FALSE(logger_.accepts(LOG_ERROR)) << "the log sink's mask leaves errors out";
    EXPECT_TRUE(logger_.accepts(LOG_VERBOSE));
    EXPECT_TRUE(logger_.set_level_mask(log_route_, 0));
    EXPECT_FALSE(logger_.accepts(LOG_VERBOSE));

    // Both masks are 0 by now, so the entry reaches neither sink.
    logger_.write(LOG_ERROR, "nowhere");
    EXPECT_TRUE(faults_->entries().empty());
    EXPECT_TRUE(logs_->entries().empty());

    logger_.remove_sink(log_route_);
    // The id outlives its route: setting reports no change, and reading gives 0.
    EXPECT_FALSE(logger_.set_level_mask(log_route_, 1)) << "removed route";
    EXPECT_EQ(logger_.level_mask(log_route_), 0u);
}

TEST_F(LoggerTest, OneTrailingLineEndIsDropped) {
    const struct {
        std::string_view given;
        std::string_view kept;
    } cases[] = {
        {"plain", "plain"},   {"one\n", "one"}, {"two\n\n", "two\n"},
        {"crlf\r\n", "crlf"}, {"\n", ""},       {"inner\nline", "inner\nline"},
    };
    for (const auto& c : cases) {
        logs_->clear();
        logger_.write(LOG_VERBOSE, c.given);
        // Checked with ASSERT because front() on an empty vector is undefined.
        ASSERT_EQ(logs_->texts().size(), 1u);
        EXPECT_EQ(logs_->texts().front(), c.kept);
    }
}

TEST_F(LoggerTest, EntriesCarryTheTimeOfTheGivenClock) {
    // A fixed time makes the whole kept entry comparable, not just its text.
    const auto fixed = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    Logger stamped([fixed] { return fixed; });
    auto sink = std::make_shared<MemoryLogSink>();
    stamped.add_sink(sink);
    stamped.write(LOG_WARNING, "w");
    EXPECT_EQ(sink->entries(), (std::vector<KeptLogEntry>{{LOG_WARNING, fixed, "w"}}));
}

TEST_F(LoggerTest, ASinkThatLosesItsEntryDoesNotStopTheOthers) {
    Logger logger;
    // Added first, so its failed write comes before the memory sink's turn.
    logger.add_sink(std::make_shared<FileLogSink>("/nonexistent-folder/x.log"));
    auto kept = std::make_shared<MemoryLogSink>();
    logger.add_sink(kept);
    logger.write(LOG_ERROR, "still here");
    EXPECT_EQ(kept->texts(), std::vector<std::string>{"still here"});
}

// The program log takes outside text as it is, and formats only code's own formats.
TEST(ProgramLog, TextIsNeverReadAsAFormat) {
    auto sink = std::make_shared<MemoryLogSink>();
    // The program log outlives this test, so the route is kept in order to remove the sink below.
    const auto route = program_log().add_sink(sink);
    // Holds conversions that printf would act on, "%n" among them; they must come out unchanged.
    const std::string from_a_file = "G01 X%s Y%n %d%%\n";
    log_message(LOG_DEBUG, from_a_file);
    // The inserted text is copied into the result and not scanned again, so its own "%s" and "%d"
    // take no arguments.
    log_printf(LOG_VERBOSE, "Dumping File: %s", from_a_file);
    log_printf(LOG_ERROR, "File Size:     %d Bytes", 512);
    program_log().remove_sink(route);
    // Must be absent from the texts compared below, which shows that the removal took effect.
    log_message(LOG_ERROR, "after removal");

    EXPECT_EQ(sink->texts(), (std::vector<std::string>{"G01 X%s Y%n %d%%", "Dumping File: G01 X%s Y%n %d%%",
                                                       "File Size:     512 Bytes"}));
}

}  // namespace
}  // namespace platform
