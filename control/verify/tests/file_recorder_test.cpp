#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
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

// Records of three lengths (a feed, a rapid, an arc), their X and Y
// counting them, so that their ends fall everywhere in the ring and a lost,
// torn or stale record shows in the count. Y counts thousands in thousandths:
// a writer given a core of its own writes millions of records, and whole
// thousands would leave the recording's range of +-2147 units.
int write_counted_record(CFileRecorderTS& recorder, int i) {
    const double p[3] = {static_cast<double>(i % 1000), (i / 1000) / 1000.0, 2};
    const double centre[3] = {0.5, -0.25, 0};
    switch (i % 3) {
    case 0: return recorder.RecordFeed(p, 0x3);
    case 1: return recorder.RecordRapid(p, 0x7);
    default: return recorder.RecordArc(p, centre, 0x3, 0, true);
    }
}

const char* kind_of_counted_record(int i) { return i % 3 == 0 ? "feed" : i % 3 == 1 ? "rapid" : "arc"; }

// The run thread's writes, which take no lock, paused between two records
// while the test looks at the recording.
class CountingWriter {
public:
    explicit CountingWriter(CFileRecorderTS& recorder)
        : thread_([this, &recorder] {
              for (int i = 0; !stop_.load();) {
                  if (pause_.load()) {
                      parked_.store(true);
                      while (pause_.load() && !stop_.load()) std::this_thread::yield();
                      parked_.store(false);
                      continue;
                  }
                  write_counted_record(recorder, i);
                  written_.store(++i);
              }
          }) {}
    ~CountingWriter() {
        stop_ = true;
        thread_.join();
    }
    int Written() const { return written_.load(); }
    void WaitForMore(int count) {
        for (const int at = Written(); Written() < at + count;) std::this_thread::yield();
    }
    void Pause() {
        pause_ = true;
        while (!parked_.load()) std::this_thread::yield();
    }
    void Resume() { pause_ = false; }

private:
    std::atomic<bool> stop_{false}, pause_{false}, parked_{false};
    std::atomic<int> written_{0};
    std::thread thread_;
};

// A new recording begun on another thread while the run thread writes holds
// whole records only, none from before it began and none lost after.
TEST(FileRecorderTS, ANewRecordingBegunWhileTheRunThreadWritesHoldsItsOwnWholeRecordsOnly) {
    TempFolder folder;
    CFileRecorderTS recorder(nullptr, folder.File("VERIFY.NCP"), true);
    ASSERT_EQ(recorder.Start(), 1);
    CountingWriter writer(recorder);
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        writer.WaitForMore(20);
        const int before = writer.Written();  // every record of the new recording comes after these, bar one
        ASSERT_EQ(recorder.Start(), 1);
        writer.WaitForMore(round % 2 ? 30 : 400);  // the ring fills and goes round, or not
        writer.Pause();
        LoggingPlayer player;
        double position[3] = {0, 0, 0};
        int64_t failedAt = 0;
        ASSERT_TRUE(recorder.ReplayAll(&player, position, failedAt)) << "a damaged record at " << failedAt;
        ASSERT_FALSE(player.calls.empty());
        const auto index = [&](std::size_t k) {
            return static_cast<int>(std::lround(player.calls[k].p[1] * 1000) * 1000 +
                                    std::lround(player.calls[k].p[0]));
        };
        EXPECT_GE(index(0), before - 1) << "a record from the recording before";
        for (std::size_t k = 0; k < player.calls.size(); ++k) {
            ASSERT_EQ(index(k), index(0) + static_cast<int>(k));
            ASSERT_EQ(player.calls[k].kind, kind_of_counted_record(index(k)));
        }
        EXPECT_EQ(index(player.calls.size() - 1), writer.Written() - 1) << "the last records are there";
        writer.Resume();
    }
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

// Opening a recording to replay it: a folder is no recording, though the
// system opens it for reading.
TEST(FileRecorder, OnlyAFileOpensAsARecording) {
    TempFolder folder;
    {
        verify::CFileRecorder writer(nullptr, folder.File("VERIFY.NCP"), true);
        ASSERT_EQ(writer.Start(), 1);
        const double p[3] = {1, 2, 3};
        ASSERT_EQ(writer.RecordRapid(p, 0x7), 1);
        writer.KeepFile();
        ASSERT_EQ(writer.Finish(), 1);
    }
    std::filesystem::create_directory(folder.path / "folder.ncp");
    const struct {
        const char* name;
        int opens;
    } cases[] = {{"VERIFY.NCP", 1}, {"folder.ncp", 0}, {"missing.ncp", 0}};
    for (const auto& c : cases) {
        verify::CFileRecorder reader(nullptr, folder.File(c.name), true);
        EXPECT_EQ(reader.OpenExisting(), c.opens) << c.name;
    }
}

}  // namespace
