/*
 * Checks the recorder's byte format and its replay on a real file in a temporary folder. Records
 * are written through the Record calls, then read back as raw bytes or through Replay, which
 * passes what it decodes to a logging player. Start comes before the first record, and starting
 * again empties the recording, so one test can check many records in turn.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "control/verify/tests/recorder_test_support.h"
#include "control/verify/verify_recorder.h"

namespace {

using verify::CFileRecorder;
using verify_test::file_bytes;
using verify_test::LoggingPlayer;
using verify_test::TempFolder;
using Bytes = std::vector<uint8_t>;

class CodecTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(recorder.Start(), 1); }
    // Reads from the beginning up to Tell, so after a fresh Start it returns just what was written
    // since. An empty recording skips the read.
    Bytes Written() {
        int64_t offset = 0;
        Bytes bytes(static_cast<std::size_t>(recorder.Tell()));
        if (!bytes.empty()) {
            EXPECT_EQ(recorder.ReadAt(offset, bytes.data(), bytes.size()), 1);
        }
        return bytes;
    }
    TempFolder folder;
    // Declared after the folder because its path comes from there; destruction runs in reverse, so
    // the recorder goes first.
    CFileRecorder recorder{nullptr, folder.File("VERIFY.NCP"), true};
};

struct RecordCase {
    const char* name;
    std::function<int(CFileRecorder&)> write;
    Bytes expected;
};

// Coordinates are little-endian 32-bit counts of millionths: 1.5 becomes 1500000, or 0x0016E360,
// stored as 60 E3 16 00. In the first byte the high digit counts the coordinates and the low digit
// is the kind, 1 for feed and 2 for rapid; the mask follows.
TEST_F(CodecTest, RecordsAreWrittenByteForByte) {
    const double x15[3] = {1.5, 0, 0};
    // This is -1.5 millionths, cut to -1 (FF FF FF FF); rounding down would give -2.
    const double tiny[3] = {-0.0000015, 0, 0};
    const double none[3] = {0, 0, 0};
    const double end[3] = {1, 2, -0.5};
    const double centre[3] = {0.5, -0.25, 0};
    const double far[3] = {3000, -3000, 1e300};
    const double edge[3] = {2147.483647, -2147.483648, 0};
    const RecordCase cases[] = {
        {"feed X 1.5", [&](CFileRecorder& r) { return r.RecordFeed(x15, 0x1); }, {0x11, 0x01, 0x60, 0xE3, 0x16, 0x00}},
        {"rapid truncates toward zero",
         [&](CFileRecorder& r) { return r.RecordRapid(tiny, 0x1); },
         {0x12, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"mask bit 3 alone", [&](CFileRecorder& r) { return r.RecordFeed(none, 0x8); }, {0x01, 0x08}},
        {"beyond the range: the nearest end",
         [&](CFileRecorder& r) { return r.RecordFeed(far, 0x7); },
         {0x31, 0x07, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"the ends of the range",
         [&](CFileRecorder& r) { return r.RecordFeed(edge, 0x3); },
         {0x21, 0x03, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80}},
        {"mask 0 writes nothing", [&](CFileRecorder& r) { return r.RecordArc(none, none, 0, 0, false); }, {}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(recorder.Start(), 1);
        EXPECT_EQ(c.write(recorder), 1);
        EXPECT_EQ(Written(), c.expected);
    }
    ASSERT_EQ(recorder.Start(), 1);
    EXPECT_EQ(recorder.RecordArc(end, centre, 0x7, 0, true), 1);
    const Bytes arc = Written();
    // Three end coordinates and two centre offsets are five 4-byte values behind a 4-byte head: 4
    // + 20 = 24.
    ASSERT_EQ(arc.size(), 24u);
    EXPECT_EQ(arc[0], 0x53);
    EXPECT_EQ(arc[1], 0x07);  // mask
    EXPECT_EQ(arc[3], 0x01);  // counter-clockwise
    ASSERT_EQ(recorder.Start(), 1);
    EXPECT_EQ(recorder.RecordTool({7, 7, 2, 0.5, 3.25, 0.125, 90}), 1);
    const Bytes tool = Written();
    ASSERT_EQ(tool.size(), 22u);
    EXPECT_EQ(tool[0], 0x04);
}

TEST_F(CodecTest, ReplayRebuildsPositionsFromPartialMasksAndReportsTheEnd) {
    const double a[3] = {1, 2, 3};
    const double b[3] = {0, 5, 0};
    const double arcEnd[3] = {0, 0, -1};
    const double offsets[3] = {0, 0.5, 0.25};
    // The first mask names all three axes, so the starting 9s vanish. The feed then replaces Y
    // alone, giving 1, 5, 3, and the arc Z alone, giving 1, 5, -1.
    recorder.RecordRapid(a, 0x7);
    recorder.RecordFeed(b, 0x2);
    recorder.RecordArc(arcEnd, offsets, 0x4, 2, false);
    recorder.RecordTool({3, 3, 3, 0.25, 2, 0, 30});
    LoggingPlayer player;
    double position[3] = {9, 9, 9};
    int64_t offset = 0;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(recorder.Replay(offset, position, &player), 1);
    ASSERT_EQ(player.calls.size(), 4u);
    EXPECT_EQ(player.calls[1].kind, "feed");
    EXPECT_DOUBLE_EQ(player.calls[1].p[0], 1);
    EXPECT_DOUBLE_EQ(player.calls[1].p[1], 5);
    EXPECT_DOUBLE_EQ(player.calls[1].p[2], 3);
    EXPECT_DOUBLE_EQ(player.calls[2].p[2], -1);
    EXPECT_DOUBLE_EQ(player.calls[2].centre[1], 0.5);  // YZ: Y then Z
    EXPECT_DOUBLE_EQ(player.calls[2].centre[2], 0.25);
    EXPECT_EQ(player.calls[3].tool.shape, 3);
    EXPECT_DOUBLE_EQ(player.calls[3].tool.angle, 30);
    // At the end: offset 0 and success.
    EXPECT_EQ(recorder.Replay(offset, position, &player), 1);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(player.calls.size(), 4u);
}

TEST_F(CodecTest, AnUnopenedPlayerReadsNothingAndDamagedRecordsStopTheReplay) {
    const double a[3] = {1, 2, 3};
    recorder.RecordFeed(a, 0x7);
    LoggingPlayer closed;
    closed.Close();
    double position[3] = {0, 0, 0};
    // With a closed player the offset must stay put, even at 3, inside the first record, and the
    // call still succeeds.
    int64_t offset = 3;
    EXPECT_EQ(recorder.Replay(offset, position, &closed), 1);
    EXPECT_EQ(offset, 3);
    EXPECT_TRUE(closed.calls.empty());

    // Low digits 6 and 0 match no kind written above; the last tail announces 12 bytes of
    // coordinates but holds one.
    for (const Bytes& tail : {Bytes{0x06}, Bytes{0x00}, Bytes{0x31, 0x07, 0x01}}) {
        ASSERT_EQ(recorder.Start(), 1);
        recorder.Write(tail.data(), tail.size());
        LoggingPlayer player;
        offset = 0;
        EXPECT_EQ(recorder.Replay(offset, position, &player), 0) << int(tail[0]);
    }
}

TEST(RecorderFile, TheFileLivesAsLongAsTheRecorder) {
    TempFolder folder;
    const std::string path = folder.File("VERIFY.NCP");
    {
        CFileRecorder recorder(nullptr, path, true);
        ASSERT_EQ(recorder.Start(), 1);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    CFileRecorder failing(nullptr, folder.File("missing/VERIFY.NCP"), true);
    EXPECT_EQ(failing.Start(), 0);
}

}  // namespace
