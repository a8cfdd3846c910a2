/*
 * Checks the turning recorder from the bytes of single records up to a whole replay. The encoding
 * functions are compared with fixed bytes; the fixture then records into a temporary file and
 * replays it into a RecordingPlayer. Replay takes an offset and a position that the caller keeps
 * between calls, and sets the offset to 0 at the end of the data. Further tests cover damaged
 * records, writing and reading on two threads, writing with no reader, the reuse of tool outlines
 * and a file that cannot be opened.
 */
#include <gtest/gtest.h>

#include <thread>

#include "control/kernel/core/control_context.h"
#include "control/lathe/verify/tests/recording_player.h"
#include "control/lathe/verify/turn_hooks.h"
#include "control/lathe/verify/turn_recorder.h"
#include "control/lathe/verify/turn_records.h"
#include "control/verify/tests/recorder_test_support.h"

namespace lathe_verify {
namespace {

using Bytes = std::vector<uint8_t>;

struct RecordCase {
    const char* name;
    Bytes bytes;
    Bytes expected;
};

TEST(TurnRecords, EncodeAsTheFileHoldsThem) {
    const double feed[3] = {1.5, -0.25, 0};
    const double tiny[3] = {0.0000019, -0.0000019, 0};
    const double arcEnd[3] = {0, -0.5, 0};
    const double centre[2] = {-0.25, 0.125};
    const double points[4] = {0.1, -0.2, 0.000001, 0};
    // The low half of a move's first byte is its kind, the high half the number of values; the
    // axis mask follows. Values are little-endian 32-bit millionths: 1.5 is 1500000, or 60 E3 16
    // 00. Fractions are cut off, so 1.9 millionths become 1 and -1.9 become -1. Mask 0x9 is stored
    // as 0x1 with one value, and the arc's 0x33 counts one axis value plus two for the centre.
    const RecordCase cases[] = {
        {"feed Z1.5 X0.25",
         move_record(verify::REC_FEED, feed, 0x3),
         {0x21, 0x03, 0x60, 0xE3, 0x16, 0x00, 0x70, 0x2F, 0xFC, 0xFF}},
        {"rapid truncates toward zero",
         move_record(verify::REC_RAPID, tiny, 0x3),
         {0x22, 0x03, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"a fourth axis is never stored",
         move_record(verify::REC_FEED, feed, 0x9),
         {0x11, 0x01, 0x60, 0xE3, 0x16, 0x00}},
        {"arc on one axis keeps two centre values",
         arc_record(arcEnd, centre, 0x2, 1, true),
         {0x33, 0x02, 0x01, 0x01, 0xE0, 0x5E, 0xF8, 0xFF, 0x70, 0x2F, 0xFC, 0xFF, 0x48, 0xE8, 0x01, 0x00}},
        {"tool head", tool_record_head(3, 2, kToolRecordFlags), {0x04, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x80, 0x00}},
        {"points chunk", tool_point_chunk(points, 4, 2), {0x01, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const RecordCase& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.name;
}

class TurnRecorderTest : public ::testing::Test {
protected:
    verify_test::TempFolder folder;
    CTurnVerifyRecorder recorder{folder.File("VERIFY.NCP"), true};
    RecordingPlayer player;

    void SetUp() override {
        // This player is the one used by every Replay call that names none.
        recorder.SetPlayer(&player);
        ASSERT_EQ(recorder.Start(), 1);
    }
    // Replays everything; false at a failed record.
    bool ReplayAll() {
        int64_t offset = 0;
        // The position lives outside the loop because a record holds only the axes that moved; the
        // others keep the value from earlier records.
        double position[4] = {0, 0, 0, 0};
        do {
            if (!recorder.Replay(offset, position)) return false;
        } while (offset != 0);
        return true;
    }
    // Goes straight to the store, past the Record functions, to put down bytes that those would
    // not produce.
    void WriteRaw(const Bytes& bytes) { ASSERT_EQ(recorder.Store().Write(bytes.data(), bytes.size()), 1); }
};

TEST_F(TurnRecorderTest, ReplayGivesMovesArcsAndCachedOutlines) {
    const double a[4] = {1.5, -0.25, 0, 0};
    const double b[4] = {1.0, 0, 0, 0};
    const double c[4] = {-0.5, 0.25, 0, 0};
    const double outline[6] = {0, 0, 0.1, -0.2, 0.2, 0};
    EXPECT_EQ(recorder.RecordTool(5, 3, outline, kToolRecordFlags), 1);
    EXPECT_EQ(recorder.RecordFeed(a, 0x3), 1);
    // Mask 0x1 moves Z alone, so the 0 in the second value of b must not reach the recording or
    // the replay.
    EXPECT_EQ(recorder.RecordRapid(b, 0x1), 1);
    EXPECT_EQ(recorder.RecordArc(b, c, 0x1, 1, false), 1);
    EXPECT_EQ(recorder.RecordFeed(a, 0), 1);  // nothing moves: nothing written
    EXPECT_EQ(recorder.RecordTool(5, 3, outline, kToolRecordFlags), 1);
    // Z is 1.0 from the rapid and the arc; the feed with the empty mask, which named 1.5, has not
    // changed it.
    EXPECT_EQ(recorder.CurrentPosition()[0], 1.0);
    ASSERT_TRUE(ReplayAll());
    // Six Record calls give five entries, because the feed without axes left no record.
    ASSERT_EQ(player.calls.size(), 5u);
    EXPECT_EQ(player.calls[0].what, "tool");
    EXPECT_EQ(player.calls[0].points, std::vector<double>(outline, outline + 6));
    EXPECT_EQ(player.calls[1].what, "feed");
    EXPECT_DOUBLE_EQ(player.calls[1].a[1], -0.25);
    // The rapid leaves X where the feed put it.
    EXPECT_DOUBLE_EQ(player.calls[2].a[0], 1.0);
    EXPECT_DOUBLE_EQ(player.calls[2].a[1], -0.25);
    EXPECT_EQ(player.calls[3].what, "arc");
    EXPECT_DOUBLE_EQ(player.calls[3].b[0], -0.5);
    EXPECT_DOUBLE_EQ(player.calls[3].b[1], 0.25);
    EXPECT_FALSE(player.calls[3].clockwise);
    // Written the second time without points, replayed from the cache.
    EXPECT_EQ(player.calls[4].count, 3);
    EXPECT_EQ(player.calls[4].points, player.calls[0].points);
    EXPECT_EQ(recorder.CachedOutlines(), 1u);
}

TEST_F(TurnRecorderTest, SecondToolRecordCarriesNoPoints) {
    const double outline[4] = {0, 0, 0.1, 0.1};
    recorder.RecordTool(2, 2, outline, kToolRecordFlags);
    const int64_t first = recorder.Tell();
    recorder.RecordTool(2, 2, outline, kToolRecordFlags);
    // The head takes 9 bytes and the outline 2 points of 2 values at 4 bytes, which is 16. The
    // second record is the head alone.
    EXPECT_EQ(first, 9 + 16);
    EXPECT_EQ(recorder.Tell() - first, 9);
    // A new recording writes the points again.
    recorder.Start();
    recorder.RecordTool(2, 2, outline, kToolRecordFlags);
    EXPECT_EQ(recorder.Tell(), 9 + 16);
}

TEST_F(TurnRecorderTest, EndAndDamagedRecords) {
    int64_t offset = 0;
    double position[4] = {};
    // An empty recording is no error: the result is 1, and the offset of 0 marks the end.
    EXPECT_EQ(recorder.Replay(offset, position), 1);  // no data: the end
    EXPECT_EQ(offset, 0);

    struct Damaged {
        const char* name;
        Bytes bytes;
    };
    // In the third case 0x21 announces two values but the mask names one axis. In the fourth the
    // count FF FF is -1 as a signed 16-bit number. In the last, two bytes follow where two axes
    // need eight.
    const Damaged cases[] = {
        {"kind 6", {0x06}},
        {"kind 0", {0x00}},
        {"count disagrees with mask", {0x21, 0x01, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"negative point count", {0x04, 1, 0, 0xFF, 0xFF, 0, 0, 0x80, 0}},
        {"short move", {0x21, 0x03, 1, 0}},
    };
    for (const Damaged& d : cases) {
        // Starting again discards the bytes of the case before, so each damaged record is the
        // first one read.
        recorder.Start();
        WriteRaw(d.bytes);
        EXPECT_FALSE(ReplayAll()) << d.name;
    }
    // A data block is read and handed over whole.
    recorder.Start();
    // The 02 is the length, matched by the two bytes AA BB at the end; it comes back as the count
    // of the call.
    WriteRaw({0x05, 0x02, 0x00, 0x07, 0xAA, 0xBB});
    player.calls.clear();
    EXPECT_TRUE(ReplayAll());
    ASSERT_EQ(player.calls.size(), 1u);
    EXPECT_EQ(player.calls[0].count, 2);
}

TEST_F(TurnRecorderTest, WriterAndReaderOnTwoThreads) {
    constexpr int kMoves = 20000;
    // Announced before the writer starts, so that the recorder counts on a reader from the first
    // record on.
    recorder.SetReaderActive(true);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < kMoves; ++i) {
            const double p[4] = {i * 0.001, -i * 0.0005, 0, 0};
            recorder.RecordFeed(p, 0x3);
        }
        done.store(true);
    });
    int64_t offset = 0;
    double position[4] = {};
    std::size_t played = 0;
    while (played < static_cast<std::size_t>(kMoves)) {
        // Replay sets the offset to 0 when it catches up with the writer, so the last place has to
        // be remembered or the reader would begin again at the first move.
        const int64_t before = offset;
        ASSERT_EQ(recorder.Replay(offset, position), 1);
        if (offset == 0) {
            // The end of what is written so far: go on from there.
            offset = before;
            // The flag is read before the length: once it is set no more records can come, so
            // reaching the end then means that all has been read. If moves were lost, this ends
            // the loop and the count below fails.
            if (done.load() && offset == recorder.Tell()) break;
            std::this_thread::yield();
        }
        played = player.calls.size();
    }
    writer.join();
    recorder.SetReaderActive(false);
    ASSERT_EQ(player.calls.size(), static_cast<std::size_t>(kMoves));
    // A sample of every 997th move is enough to show order and content; the tolerance allows for
    // values being cut to millionths.
    for (int i = 0; i < kMoves; i += 997) EXPECT_NEAR(player.calls[i].a[0], i * 0.001, 1e-6) << i;
}

// With nobody reading, a writer whose buffer is full moves it itself.
TEST_F(TurnRecorderTest, WriterWithoutReaderNeverWaits) {
    recorder.SetReaderActive(false);
    for (int i = 0; i < 2000; ++i) {
        const double p[4] = {1, 1, 0, 0};
        ASSERT_EQ(recorder.RecordFeed(p, 0x3), 1);
    }
    // Each move takes 2 bytes of head and 8 of values, so 2000 moves make 20000 bytes. The flush
    // count proves that the buffer did fill up on the way.
    EXPECT_EQ(recorder.Tell(), 2000 * 10);
    EXPECT_GT(recorder.Store().SelfFlushes(), 0);
}

// Tools 32 numbers apart share a bit of the recorded-tools mask; the hooks
// must still write each one's outline, or the replay has none to cut with.
TEST_F(TurnRecorderTest, ToolsThirtyTwoApartEachReplayWithTheirOwnOutline) {
    // The outline depends on the number, 0.01 wide for tool 1 and 0.33 for tool 33, so one
    // replayed with the other's outline would show.
    const auto outline_of = [](int tool) { return std::vector<double>{0, 0, 0.01 * tool, 0, 0, 0.1}; };
    ControlContext ctx;
    const double cut[4] = {1, -0.5, 0, 0};
    // Tools 1 and 33 alternate so that each takes over the shared bit from the other; the last 33
    // repeats the tool just recorded.
    for (int tool : {1, 33, 1, 33, 33}) {
        ctx.currentTool = tool;
        record_turn_tool(&ctx, recorder, outline_of);
        ASSERT_EQ(recorder.RecordFeed(cut, 0x3), 1);
    }
    ASSERT_TRUE(ReplayAll());
    std::vector<PlayedCall> tools;
    for (const PlayedCall& call : player.calls)
        if (call.what == "tool") tools.push_back(call);
    ASSERT_EQ(tools.size(), 5u);
    for (const PlayedCall& tool : tools) {
        EXPECT_EQ(tool.count, 3) << "tool " << tool.number;
        EXPECT_EQ(tool.points, outline_of(tool.number)) << "tool " << tool.number;
    }
    EXPECT_TRUE(recorder.ToolRecorded(33));
    EXPECT_FALSE(recorder.ToolRecorded(1)) << "its bit now holds tool 33";
}

// A record file that cannot be opened makes Start fail, and the records of
// the run fail too instead of vanishing into the buffer.
TEST_F(TurnRecorderTest, AFileThatCannotBeOpenedFailsStartAndEveryRecord) {
    // The folder "missing" does not exist, so the file cannot be created there.
    CTurnVerifyRecorder lost(folder.File("missing/VERIFY.NCP"), true);
    lost.SetPlayer(&player);
    EXPECT_EQ(lost.Start(), 0);
    const double end[4] = {1, -0.5, 0, 0};
    const double outline[4] = {0, 0, 0.1, 0.1};
    EXPECT_EQ(lost.RecordFeed(end, 0x3), 0);
    EXPECT_EQ(lost.RecordArc(end, end, 0x3, 1, true), 0);
    EXPECT_EQ(lost.RecordTool(2, 2, outline, kToolRecordFlags), 0);
    // The failed records left nothing behind: the length is still 0.
    EXPECT_EQ(lost.Tell(), 0);
}

}  // namespace
}  // namespace lathe_verify
