// The G-code lines the networked back-end writes for its queue items, and
// the queue files they go into, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "control/backends/networked/device/sc_config.h"
#include "control/backends/networked/device/sc_queue.h"
#include "control/backends/networked/device/sieg_downloader.h"
#include "platform/files/tests/test_folder.h"

namespace networked {
namespace {

// Builds queue items by hand and compares the text made from them with exact strings, then writes
// queue files into a temporary folder and reads them back. Items hold inches and inches per minute
// while the lines carry millimetres, so a position of 1 appears as 25.4 and a feed of 10 as F254.
// The file tests pass a null broker: Run then returns false, but it still finishes the file and
// its numbering, which is what they check.
SCQueueItem feed(double f, double x, double y, double z, double a = 0) {
    SCQueueItem item;
    item.kind = SC_ITEM_FEED;
    item.feed = f;
    item.end[0] = x, item.end[1] = y, item.end[2] = z, item.end[3] = a;
    return item;
}

TEST(QueueLines, ItemsBecomeTheControllersLines) {
    const uint8_t straight[4] = {0, 1, 2, 3};
    // Entry i of the map names the controller axis for the item's axis i. Here end[0] = 1 comes
    // out as Y25.4 and end[1] = 2 as X50.8, still written in the item's order, so Y stands before
    // X.
    const uint8_t swapped[4] = {1, 0, 2, 3};
    // The feed stays 0 because a rapid's line has no F word. The Z of 0.0001 inch is 0.00254 mm,
    // which shows that small values keep their decimals.
    SCQueueItem rapid = feed(0, 0.5, -1.25, 0.0001);
    rapid.kind = SC_ITEM_RAPID;
    // Each plane axis is written as its end followed by its centre: 2.5 and -0.5 give X63.5I-12.7,
    // then -2.5 and 0 give Y-63.5J0. The feed comes last.
    SCQueueItem arc;
    arc.kind = SC_ITEM_ARC;
    arc.planeAxis[0] = 0, arc.planeAxis[1] = 1;
    arc.planeEnd[0] = 2.5, arc.planeEnd[1] = -2.5;
    arc.planeCentre[0] = -0.5, arc.planeCentre[1] = 0;
    arc.clockwise = 1;
    arc.planeCode = 17;
    arc.feed = 20;
    // Tools count from 0 in the item and from 1 on the line, so tool 3 becomes T0404, the number
    // written twice.
    SCQueueItem change;
    change.kind = SC_ITEM_TOOL_CHANGE;
    change.tool = 3;
    SCQueueItem home;
    home.kind = SC_ITEM_HOME;
    const struct {
        const char* name;
        SCQueueItem item;
        const uint8_t* map;
        int axes;
        const char* line;
    } cases[] = {
        {"feed, zeros trimmed", feed(10, 1, 2, 0), straight, 3, "G1F254X25.4Y50.8Z0"},
        {"fourth axis is A", feed(1.5, 0, 0, 0, 1), straight, 4, "G1F38.1X0Y0Z0A25.4"},
        {"axis map", feed(10, 1, 2, 0), swapped, 3, "G1F254Y25.4X50.8Z0"},
        {"rapid rounds to six places", rapid, straight, 3, "G0X12.7Y-31.75Z0.00254"},
        {"clockwise arc", arc, straight, 3, "G17G2X63.5I-12.7Y-63.5J0F508"},
        {"tool change", change, straight, 3, "M6T0404"},
        {"home has no line", home, straight, 3, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(format_item_line(c.item, c.map, c.axes), c.line) << c.name;
    // The lathe writes its arcs without the plane code; other lines as the mill.
    EXPECT_EQ(format_item_line(arc, straight, 2, true), "G2X63.5I-12.7Y-63.5J0F508");
    EXPECT_EQ(format_item_line(change, straight, 2, true), "M6T0404");
    // With two axes, Z is left off the line even though the item holds a value for it.
    EXPECT_EQ(format_item_line(feed(10, 1, 2, 0), straight, 2, true), "G1F254X25.4Y50.8");
    EXPECT_EQ(format_spindle_line(true, true, 1200), "M3 S1200");
    EXPECT_EQ(format_spindle_line(true, false, 800), "M4 S800");
    // Once the spindle is off, the direction and speed arguments have no effect on the line.
    EXPECT_EQ(format_spindle_line(false, true, 800), "M5");
    // The value rounds to zero at six places, and the minus sign must go with it. Trimming must
    // also stop at the decimal point, or 100 would lose its own zeros.
    EXPECT_EQ(format_trimmed(-0.0000001), "0");
    EXPECT_EQ(format_trimmed(100.0), "100");
}

// A thread item holds Z in end[0] and X in end[1], unlike the mill items above, so it needs a map
// that sends index 0 to Z.
SCQueueItem thread(double z, double x, double dx, double q, double r, double f) {
    SCQueueItem item;
    item.kind = SC_ITEM_THREAD;
    item.end[0] = z, item.end[1] = x;
    item.threadShift = dx, item.threadQ = q, item.threadTaper = r;
    item.feed = f;
    return item;
}

// The lathe's thread cycle is the controller's own: a set-up line and the
// cycle line, Z and X through the axis map (Z the controller's third axis),
// the X end short of the taper on the side the cut goes to.
TEST(QueueLines, AThreadCycleIsTwoG76Lines) {
    const uint8_t lathe[4] = {2, 0, 1, 3};
    // P is half the shift and Q the cut depth, both in whole micrometres without sign: a shift of
    // -0.05 inch is 1.27 mm and gives P635, and 0.02 inch gives Q508. A negative feed also loses
    // its sign. The taper is added to the X end: -1.05 + 0.1 = -0.95 inch, or X-24.130000.
    const struct {
        const char* name;
        SCQueueItem item;
        const char* setup;
        const char* cycle;
    } cases[] = {
        {"straight, cutting in", thread(-1.5, -1.05, -0.05, 0.02, 0, 10), "G76 P010000 Q508 R0",
         "G76Z-38.100000X-26.670000F254.000000R0.000000P635Q508"},
        {"taper, cutting in: X moves out by R", thread(-1.5, -1.05, -0.05, -0.02, 0.1, -10), "G76 P010000 Q508 R0",
         "G76Z-38.100000X-24.130000F254.000000R2.540000P635Q508"},
        {"taper, cutting out: X moves in by R", thread(-1, 0.5, 0.25, 0.001, -0.1, 5), "G76 P010000 Q25 R0",
         "G76Z-25.400000X10.160000F127.000000R-2.540000P3175Q25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_thread_setup_line(c.item), c.setup) << c.name;
        EXPECT_EQ(format_thread_line(c.item, lathe), c.cycle) << c.name;
    }
    SCQueueItem station;
    station.kind = SC_ITEM_TOOL_CHANGE;
    station.tool = 2;  // the third station
    EXPECT_EQ(format_item_line(station, lathe, 2, true), "M6T0303");
}

// Home modes 1 to 31 are kept, both ends included, and the values tried outside them become 5. A
// queue size below 2 is raised to 2.
TEST(QueueSettings, OutOfRangeValuesAreMadeUsable) {
    for (long mode : {0L, 32L, -1L}) EXPECT_EQ(sanitize_home_mode(mode), 5) << mode;
    for (long mode : {1L, 17L, 31L}) EXPECT_EQ(sanitize_home_mode(mode), mode);
    EXPECT_EQ(sanitize_queue_size(0), 2);
    EXPECT_EQ(sanitize_queue_size(1), 2);
    EXPECT_EQ(sanitize_queue_size(64), 64);
}

// Points XDG_RUNTIME_DIR at a fresh folder for each test, so queue files land there. The variable
// belongs to the whole process, so these tests must not run on parallel threads.
class QueueFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied into a string because setenv may invalidate the pointer getenv
        // returned. An empty optional records that the variable was unset, which TearDown restores
        // as unset, not as an empty string.
        saved_ =
            std::getenv("XDG_RUNTIME_DIR") ? std::optional<std::string>(std::getenv("XDG_RUNTIME_DIR")) : std::nullopt;
        ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved_)
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    // Binary mode keeps every byte as written, so the line ends are compared too.
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    platform::test::TempFolder folder;
    std::optional<std::string> saved_;
};

TEST_F(QueueFiles, TheLathesFilesOpenWithG94AndItsFirstBlockIsLineTwo) {
    CSiegDownloader lathe(nullptr, "G94");
    ASSERT_TRUE(lathe.OpenNew(0));
    EXPECT_EQ(lathe.LineCapacityUsed(), 1) << "the header is a line";
    int32_t first = 0, idle = 0;
    ASSERT_TRUE(lathe.WriteBlock("G1F254X25.4Y50.8", first));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(lathe.LineCapacityUsed(), 2);
    std::optional<SCGCodeError> error;
    EXPECT_FALSE(lathe.Run(idle, error)) << "no broker to hand the file to";
    EXPECT_EQ(read(lathe.Path()), "G94\nG1F254X25.4Y50.8\n\n");

    // A file of the header alone has nothing to run: the worker never hands
    // one over (the controller would stop the run on it).
    EXPECT_TRUE(lathe.HasBlocks());
    CSiegDownloader empty(nullptr, "G94");
    ASSERT_TRUE(empty.OpenNew(5));
    EXPECT_FALSE(empty.HasBlocks());
    EXPECT_FALSE(empty.Run(idle, error));
}

TEST_F(QueueFiles, SequencesRunOnAndTheFileEndsWithAnEmptyLine) {
    std::filesystem::path path;
    {
        CSiegDownloader first(nullptr);
        ASSERT_TRUE(first.OpenNew(1));
        path = first.Path();
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "queue files are the user's alone";
        EXPECT_EQ(path.parent_path().filename(), "mivo-queue");
        // A search from the end limited to position 0 can match only at the start, so this checks
        // the name's prefix.
        EXPECT_EQ(path.filename().string().rfind("mvSCTmp", 0), 0u);
        int32_t sequence = 0;
        ASSERT_TRUE(first.WriteBlock("G1F254X25.4Y50.8Z0", sequence));
        EXPECT_EQ(sequence, 2);
        ASSERT_TRUE(first.WriteBlock("G0X0Y0Z0", sequence));
        EXPECT_EQ(sequence, 3);
        int32_t next = 0;
        std::optional<SCGCodeError> error;
        EXPECT_FALSE(first.Run(next, error)) << "no broker to hand the file to";
        EXPECT_EQ(first.LastLine(), 4);
        EXPECT_EQ(next, 4);
        EXPECT_EQ(read(path), "G1F254X25.4Y50.8Z0\nG0X0Y0Z0\n\n");
        std::string text;
        EXPECT_TRUE(first.ReadErrorLine(2, text));
        EXPECT_EQ(text, "G0X0Y0Z0");
        EXPECT_FALSE(first.ReadErrorLine(5, text));

        CSiegDownloader second(nullptr);
        ASSERT_TRUE(second.OpenNew(next));
        ASSERT_TRUE(second.WriteBlock("M5", sequence));
        EXPECT_EQ(sequence, 5) << "the numbering goes on from the first file";
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "a dropped queue file is deleted";
}

// A file without blocks gets no closing empty line, yet Run still moves the number on by one, from
// 7 to 8.
TEST_F(QueueFiles, AnEmptyFileIsNeverRun) {
    CSiegDownloader empty(nullptr);
    ASSERT_TRUE(empty.OpenNew(7));
    int32_t next = 0;
    std::optional<SCGCodeError> error;
    EXPECT_FALSE(empty.Run(next, error));
    EXPECT_EQ(next, 8);
    EXPECT_EQ(read(empty.Path()), "");
    int32_t sequence = 0;
    EXPECT_FALSE(empty.WriteBlock("G0X1", sequence)) << "closed by the run";
}

TEST_F(QueueFiles, AFolderOthersMayEnterIsRefused) {
    // The folder's mode is set in a separate step because the umask would narrow the one
    // create_directories gives it.
    std::filesystem::create_directories(folder.path() / "mivo-queue");
    ::chmod((folder.path() / "mivo-queue").c_str(), 0777);
    EXPECT_FALSE(queue_file_folder().has_value());
    CSiegDownloader file(nullptr);
    EXPECT_FALSE(file.OpenNew(1));
}

}  // namespace
}  // namespace networked
