#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

#include "control/verify/file_recorder_ts.h"
#include "control/verify/tests/recorder_test_support.h"
#include "platform/time/clock.h"

namespace {

using verify::CFileRecorderTS;
using verify_test::LoggingPlayer;
using verify_test::TempFolder;

constexpr int kMoves = 20000;  // about 280 KB: the buffer fills many times

// A reader thread replays while the run thread writes; every record arrives
// in order and nothing is lost to a full buffer.
TEST(FileRecorderTS, AReaderOnAnotherThreadGetsEveryRecordInOrder) {
    TempFolder folder;
    CFileRecorderTS recorder(nullptr, folder.File("VERIFY.NCP"), true);
    ASSERT_EQ(recorder.Start(), 1);
    recorder.SetReaderActive(true);
    LoggingPlayer player;
    std::atomic<bool> writing{true};
    std::thread reader([&] {
        double position[3] = {0, 0, 0};
        int64_t offset = 0;
        while (writing.load() || offset < recorder.Tell()) {
            const int64_t before = offset;
            ASSERT_EQ(recorder.Replay(offset, position, &player), 1);
            if (offset == 0) offset = before;  // at the end for now
        }
    });
    for (int i = 0; i < kMoves; ++i) {
        const double p[3] = {i * 0.001, 0, 0};
        ASSERT_EQ(recorder.RecordFeed(p, 0x1), 1);
    }
    writing = false;
    reader.join();
    ASSERT_EQ(player.calls.size(), static_cast<std::size_t>(kMoves));
    for (int i = 0; i < kMoves; i += 997) EXPECT_NEAR(player.calls[i].p[0], i * 0.001, 1e-6);
}

// Without a reader the writer moves the buffer to the file itself instead of
// waiting for ever; a record larger than the buffer still goes in.
TEST(FileRecorderTS, AWriterWithoutReaderOrWithAHugeRecordNeverBlocks) {
    platform::ManualClock clock(0, true);
    platform::ScopedClock use(clock);
    TempFolder folder;
    CFileRecorderTS recorder(nullptr, folder.File("VERIFY.NCP"), true);
    ASSERT_EQ(recorder.Start(), 1);
    for (int i = 0; i < 1000; ++i) {
        const double p[3] = {1, 2, 3};
        ASSERT_EQ(recorder.RecordRapid(p, 0x7), 1);
    }
    EXPECT_GT(recorder.SelfFlushes(), 0);
    EXPECT_EQ(recorder.Tell(), 14000);
    std::vector<uint8_t> huge(10000, 0xAB);
    EXPECT_EQ(recorder.Write(huge.data(), huge.size()), 1);
    EXPECT_EQ(recorder.Tell(), 24000);
    // A reader marked active that never reads: the short wait ends.
    recorder.SetReaderActive(true);
    for (int i = 0; i < 400; ++i) {
        const double p[3] = {1, 2, 3};
        ASSERT_EQ(recorder.RecordRapid(p, 0x7), 1);
    }
    EXPECT_EQ(recorder.Tell(), 24000 + 400 * 14);
}

TEST(FileRecorderTS, TheReaderFlushesRecordsNotYetInTheFile) {
    TempFolder folder;
    const std::string path = folder.File("VERIFY.NCP");
    CFileRecorderTS recorder(nullptr, path, true);
    ASSERT_EQ(recorder.Start(), 1);
    const double p[3] = {1.5, 0, 0};
    recorder.RecordFeed(p, 0x1);
    EXPECT_EQ(recorder.Buffered(), 6u);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    LoggingPlayer player;
    double position[3] = {0, 0, 0};
    int64_t offset = 0;
    ASSERT_EQ(recorder.Replay(offset, position, &player), 1);
    EXPECT_EQ(recorder.Buffered(), 0u);
    ASSERT_EQ(player.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(player.calls[0].p[0], 1.5);
}

TEST(FileRecorderTS, AFailedFileWriteReturnsZeroAndTheRecorderGoesOn) {
    TempFolder folder;
    CFileRecorderTS recorder(nullptr, folder.File("gone/VERIFY.NCP"), true);
    EXPECT_EQ(recorder.Start(), 0);
    const double p[3] = {1, 2, 3};
    int failures = 0;
    for (int i = 0; i < 400; ++i) failures += recorder.RecordRapid(p, 0x7) == 0;
    EXPECT_GT(failures, 0);
    EXPECT_LT(failures, 400);
}

}  // namespace
