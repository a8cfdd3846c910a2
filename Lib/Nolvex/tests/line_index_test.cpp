// The line index beside an NC program, byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Lib/Nolvex/model/line_index.h"
#include "platform/files/tests/test_folder.h"

namespace nolvex {
namespace {

class LineIndexTest : public ::testing::Test {
protected:
    // A folder of each test's own: the tests may run at once.
    platform::test::TempFolder temp;
    const std::filesystem::path& folder = temp.path();
    std::string program;
    LineIndex index;

    void SetUp() override {
        std::filesystem::create_directories(folder);
        program = (folder / "part.nc").string();
        std::ofstream out(program, std::ios::binary);
        for (int i = 1; i <= 25; ++i) out << "G1 X" << i << "\n";
    }
    // Reads the index file as 8-byte words after the first `skip` bytes; a part word at the end is
    // dropped. The file must hold at least `skip` bytes, as the subtraction is unsigned.
    std::vector<int64_t> index_words(size_t skip = 0) {
        std::ifstream in(program + ".idx", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<int64_t> words((bytes.size() - skip) / 8);
        std::memcpy(words.data(), bytes.data() + skip, words.size() * 8);
        return words;
    }
    // Offsets after lines 10 and 20 of "G1 X<n>\n".
    static constexpr int64_t kAfter10 = 9 * 6 + 7, kAfter20 = kAfter10 + 10 * 7;
    static constexpr int64_t kSize = kAfter20 + 5 * 7;
};

TEST_F(LineIndexTest, LongIndexHoldsTheOffsetEveryNLines) {
    index.slots[1] = 25;
    index.slots[2] = 77;
    uint64_t progress = 0;
    ASSERT_EQ(SerializeLineIndex(index, program.c_str(), &progress), 0);
    // Stamp, program size, slots 1 and 2, then the table: 25 lines at one entry per 10 give two
    // offsets after the leading 0.
    const std::vector<int64_t> expected = {FileStamp(program.c_str()), kSize, 25, 77, 0, kAfter10, kAfter20};
    EXPECT_EQ(index_words(), expected);
    EXPECT_EQ(index.entries, (std::vector<int64_t>{0, kAfter10, kAfter20}));
    // 166 + 131 / 2 = 231, with the half rounded down.
    EXPECT_EQ(progress, static_cast<uint64_t>(kSize + kAfter20 / 2));

    // Read back; the cursor reads the entries, slot 5 at cursor 0 writes nothing.
    index = LineIndex{};
    ASSERT_EQ(DeserializeLineIndex(index, program.c_str(), nullptr), 0);
    EXPECT_EQ(index.slots[1], 25);
    EXPECT_EQ(index.slots[2], 77);
    int64_t out = -5;
    EXPECT_EQ(ReadIndexSlot(index, 5, &out), 0);
    EXPECT_EQ(out, -5);
    // Slot 4 is the cursor and slot 5 the entry under it, so cursor 2 gives 131. Slot 4 can be
    // written but not read.
    EXPECT_EQ(WriteIndexSlot(index, 4, 2), 0);
    EXPECT_EQ(ReadIndexSlot(index, 5, &out), 0);
    EXPECT_EQ(out, kAfter20);
    EXPECT_EQ(ReadIndexSlot(index, 4, &out), 1);
    EXPECT_EQ(WriteIndexSlot(index, 6, 1), 1);
}

TEST_F(LineIndexTest, RefusalsAndAChangedProgram) {
    EXPECT_EQ(SerializeLineIndex(index, program.c_str(), nullptr), 2) << "slot 1 / N is 0";
    index.slots[1] = 25;
    EXPECT_EQ(SerializeLineIndex(index, (folder / "missing.nc").c_str(), nullptr), 1);
    const std::string longPath = std::string(244, 'a');
    // The long path gives the same status as a missing program when writing, but 3 when reading.
    EXPECT_EQ(SerializeLineIndex(index, longPath.c_str(), nullptr), 1);
    EXPECT_EQ(DeserializeLineIndex(index, longPath.c_str(), nullptr), 3);

    ASSERT_EQ(SerializeLineIndex(index, program.c_str(), nullptr), 0);
    struct stat st {};
    ASSERT_EQ(::stat(program.c_str(), &st), 0);
    timespec times[2] = {st.st_atim, st.st_mtim};
    // Moves the time to the next whole millisecond: 123456789 ns becomes 124000000. From 999 it
    // wraps to 0, which keeps the nanoseconds in their valid range and still differs from the
    // stamp.
    times[1].tv_nsec = (times[1].tv_nsec / 1000000 + 1) % 1000 * 1000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, program.c_str(), times, 0), 0);
    EXPECT_EQ(DeserializeLineIndex(index, program.c_str(), nullptr), 1) << "a stamp 1 ms off";

    // A cut index is no index (it was once divided by its length less 28).
    for (size_t bytes : {28u, 30u, 39u}) {
        std::ofstream(program + ".idx", std::ios::binary | std::ios::trunc) << std::string(bytes, '\0');
        EXPECT_EQ(DeserializeLineIndex(index, program.c_str(), nullptr), 3) << bytes;
    }
    // The 39-byte file is still there and would give 3, so a zero N is refused before the file is
    // judged.
    index.slots[0] = 0;
    EXPECT_EQ(DeserializeLineIndex(index, program.c_str(), nullptr), 2);
}

TEST_F(LineIndexTest, ShortIndexHasAFourByteStampAndNoTable) {
    index.slots[1] = 25;
    // The 5 and 6 go into the file as given. The 5 does not limit the table: both offsets of the
    // 25 lines are still written.
    ASSERT_EQ(SerializeShortLineIndex(program.c_str(), 10, 5, 6, nullptr), 0);
    std::ifstream in(program + ".idx", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 4u + 8 * 6);
    uint32_t stamp = 0;
    std::memcpy(&stamp, bytes.data(), 4);
    EXPECT_EQ(stamp, static_cast<uint32_t>(FileStamp(program.c_str(), true)));
    // The words start at byte 4, right behind the short stamp.
    EXPECT_EQ(index_words(4), (std::vector<int64_t>{kSize, 5, 6, 0, kAfter10, kAfter20}));
    EXPECT_EQ(SerializeShortLineIndex(program.c_str(), 0, 5, 6, nullptr), 2);
}

// A host's line count out of all measure (or an index file damaged there)
// sizes the table the host sees, not the memory taken: only the entries the
// program or its index can fill are held, the others read as 0. A count
// past 64 bits is a table without memory.
TEST_F(LineIndexTest, ALineCountOutOfMeasureTakesNoMemoryOfItsSize) {
    struct Case {
        int64_t n, lines;
        int32_t status;
    };
    // At 8 bytes an entry, 2^60 entries make 2^63 bytes, which 64 bits can still count, and so can
    // INT64_MAX / 10 entries. INT64_MAX entries cannot, hence status 2.
    for (const Case c : {Case{1, INT64_C(1) << 60, 0}, Case{10, INT64_MAX, 0}, Case{1, INT64_MAX, 2}}) {
        index = LineIndex{};
        index.slots[0] = c.n;
        index.slots[1] = c.lines;
        ASSERT_EQ(SerializeLineIndex(index, program.c_str(), nullptr), c.status) << c.n << " " << c.lines;
        if (c.status != 0) continue;
        EXPECT_EQ(index_words()[2], c.lines) << "the host's count is kept in the file";
        // A program of 166 bytes has at most 166 lines, so a few more entries than that are
        // enough.
        EXPECT_LE(index.entries.size(), static_cast<size_t>(kSize + 2)) << "held as the program can fill it";
        struct Entry {
            int64_t cursor, offset;
        };
        for (const Entry e : {Entry{10 / c.n, kAfter10}, Entry{20 / c.n, kAfter20}, Entry{INT64_C(1) << 40, 0}}) {
            int64_t out = -5;
            WriteIndexSlot(index, 4, e.cursor);
            EXPECT_EQ(ReadIndexSlot(index, 5, &out), 0);
            EXPECT_EQ(out, e.offset) << c.n << " " << c.lines << " entry " << e.cursor;
        }
    }
}

TEST_F(LineIndexTest, AnIndexFileDamagedInItsLineCountTakesNoMemoryOfItsSize) {
    struct Case {
        int64_t n, lines;
        int32_t status;
    };
    // The second count overflows the table's size in bytes, and a negative count has a status of
    // its own.
    for (const Case c : {Case{10, INT64_C(1) << 61, 0}, Case{1, INT64_MAX, 2}, Case{10, -100, 4}}) {
        index = LineIndex{};
        index.slots[1] = 25;
        ASSERT_EQ(SerializeLineIndex(index, program.c_str(), nullptr), 0);
        {
            // Opened for both reading and writing, so the rest of the file is kept. The block
            // closes it, which puts the change on disk before the index is read.
            std::fstream file(program + ".idx", std::ios::binary | std::ios::in | std::ios::out);
            // Byte 16 is the third word, the line count. The stamp and size before it still match
            // the program, so the count alone decides the result.
            file.seekp(16);
            file.write(reinterpret_cast<const char*>(&c.lines), sizeof c.lines);
        }
        index = LineIndex{};
        // The file does not record N, so the reader has to be given it.
        index.slots[0] = c.n;
        ASSERT_EQ(DeserializeLineIndex(index, program.c_str(), nullptr), c.status) << c.lines;
        if (c.status != 0) {
            EXPECT_TRUE(index.entries.empty()) << c.lines;
            continue;
        }
        EXPECT_EQ(index.entries, (std::vector<int64_t>{0, kAfter10, kAfter20}));
        int64_t out = -5;
        // Far inside the 2^61 / 10 entries claimed, but the file holds only three.
        WriteIndexSlot(index, 4, 1000);
        EXPECT_EQ(ReadIndexSlot(index, 5, &out), 0);
        EXPECT_EQ(out, 0) << "an entry the file does not hold";
    }
}

}  // namespace
}  // namespace nolvex
