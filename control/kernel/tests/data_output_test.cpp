// Data output files written by NC programs: field expansion, escapes,
// durations, files kept open between commands and closed at the end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control/kernel/core/stop_codes.h"
#include "control/kernel/machine/data_output_files.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/tests/exec_test_support.h"

namespace {

// Minutes are padded unevenly: 65 s gives "01:05", while under a minute they are a single 0, as in
// "0:05". From an hour on the hours lead unpadded and the minutes take two digits: 3725 = 3600 + 2
// * 60 + 5 gives "1:02:05".
TEST(DataOutputDuration, HoursOnlyWhenThereAreAny) {
    const std::pair<int64_t, const char*> cases[] = {
        {65, "01:05"}, {5, "0:05"}, {3725, "1:02:05"}, {0, "0:00"}, {600, "10:00"}, {3605, "1:00:05"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(format_duration(seconds), text) << seconds;
}

// RunLines leaves data files open, so TearDown closes them first, while ctx is still there for
// data_files_close_all to use.
class DataFilesTest : public exec_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        StartMill();
    }
    void TearDown() override {
        data_files_close_all(ctx);
        EngineFixture::TearDown();
    }
    std::string Path(const char* name) const { return (folder.path() / name).string(); }
    std::string Read(const char* name) const {
        // Binary mode keeps line ends as they are on disk, so the comparisons see the exact bytes
        // written.
        std::ifstream in(folder.path() / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(DataFilesTest, FieldsAndEscapesExpandAndPercentSignsStay) {
    const std::string file = Path("probe.txt");
    // The first line expands fields. In the second, two tildes become a line end, \t a tab and a
    // doubled backslash a single one, while the unknown \q and the percent sign stay as written.
    // The third has no text at all, which writes the positions of the three axes instead: "1.5 -2
    // 0.25".
    ASSERT_EQ(RunLines({"G0 X1.5 Y-2 Z0.25", "M22 (" + file + ") X=@X y=@y Z=@Z pass @c avg @TA tool @TL",
                        "M22 (" + file + ") 50% load~~next\\tcol\\\\end\\q", "M22 (" + file + ")"}),
              STOP_NORMAL)
        << StopText();
    EXPECT_EQ(data_files_count(ctx), 1) << "open until the end of the run";
    // Run stops at the stop code without calling ctl_end_run, so the test has to close the file
    // itself before reading it.
    data_files_close_all(ctx);
    EXPECT_EQ(data_files_count(ctx), 0);
    EXPECT_EQ(Read("probe.txt"),
              " X=1.5 y=-2 Z=0.25 pass 1 avg ??:?? tool 0\n"
              " 50% load\nnext\tcol\\end\\q\n"
              "1.5 -2 0.25\n");
}

TEST_F(DataFilesTest, OneFileWhateverTheCaseAndCloseWritesAnEmptyLine) {
    const std::string lower = Path("log.txt");
    std::string upper = lower;
    // "LOG.TXT" is seven characters, so only the file name changes and the folder keeps its case.
    // Where the file system tells case apart, matching names exactly would put " second" in
    // another file and fail the comparison below.
    upper.replace(upper.size() - 7, 7, "LOG.TXT");
    // With the C option and no text the command writes an empty line, not the positions that a
    // plain M22 without text writes.
    ASSERT_EQ(RunLines({"M22 (" + lower + ") first", "M22 (" + upper + ") second", "M22 (" + lower + ",C)"}),
              STOP_NORMAL)
        << StopText();
    EXPECT_EQ(data_files_count(ctx), 0) << "C closed it";
    EXPECT_EQ(Read("log.txt"), " first\n second\n\n") << "the text is everything after the parenthesis";
    // The options may follow a space and be in lower case. Without A the reopened file would start
    // anew and lose its first lines.
    ASSERT_EQ(RunLines({"M22 (" + lower + ", A) third", "M22 (,c) last"}), STOP_NORMAL) << StopText();
    EXPECT_EQ(Read("log.txt"), " first\n second\n\n third\n last\n") << "A appends; the empty name is the open file";
}

TEST_F(DataFilesTest, MetricPositionsAreInMillimetres) {
    const std::string file = Path("mm.txt");
    // The move is made in inches and G21 comes after it, so the position itself has to be
    // converted: 1 * 25.4 = 25.4 and 0.5 * 25.4 = 12.7. The text starts right after the
    // parenthesis, so the line has no leading space.
    ASSERT_EQ(RunLines({"G0 X1 Y0.5", "G21", "M22 (" + file + ",C)@X @Y"}), STOP_NORMAL) << StopText();
    EXPECT_EQ(Read("mm.txt"), "25.4 12.7\n");
}

// A measuring program's output that does not reach the disk stops the run
// at that line, naming the file; the moves after it never run.
TEST_F(DataFilesTest, AWriteToAFullDiskStopsTheRunNamingTheFile) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here to stand for a full disk";
    const std::string kept = Path("kept.txt");
    // /dev/full can be opened but refuses every write for lack of space, so this stop comes from
    // the write, although it shares its code with a failed open.
    EXPECT_EQ(RunLines({"M22 (" + kept + ") before", "M22 (/dev/full) lost", "G0 X2"}), STOP_M22_OPEN);
    // ctl_stop_text carries the file and the reason; the fixture's StopText would give just the
    // fixed text of the code.
    EXPECT_EQ(ctl_stop_text(ctx), "Error opening file for M22: writing /dev/full failed (No space left on device)");
    EXPECT_NE(ctx->lastTarget[0], 2.0) << "the run stopped at the failed line";
    data_files_close_all(ctx);
    EXPECT_EQ(Read("kept.txt"), " before\n") << "the other file keeps what reached it";
    // All files are closed by now, so the empty name refers to nothing. The plain text that
    // follows shows that the detail of the earlier stop was dropped.
    EXPECT_EQ(RunLines({"M22 () nothing open"}), STOP_M22_OPEN);
    EXPECT_EQ(ctl_stop_text(ctx), "Error opening file for M22") << "the next stop names no file it did not try";
}

TEST_F(DataFilesTest, FailuresStopTheRunWithTheirCodes) {
    EXPECT_EQ(RunLines({"M22 () nothing open"}), STOP_M22_OPEN);
    EXPECT_EQ(StopText(), "Error opening file for M22");
    // Missing folders are not created on the way; the open fails and stops the run.
    EXPECT_EQ(RunLines({"M22 (" + Path("no/such/folder/x.txt") + ") text"}), STOP_M22_OPEN);
}

}  // namespace

namespace {

// This fixture closes nothing in TearDown, because ctl_end_run is what must close the files here.
class DataFilesRunEndTest : public exec_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        StartMill();
    }
};

TEST_F(DataFilesRunEndTest, TheEndOfTheRunClosesEveryFile) {
    const std::string a = (folder.path() / "a.txt").string(), b = (folder.path() / "b.txt").string();
    ASSERT_EQ(RunLines({"M22 (" + a + ") one", "M22 (" + b + ") two"}), STOP_NORMAL) << StopText();
    EXPECT_EQ(data_files_count(ctx), 2);
    ctl_end_run(ctx);
    EXPECT_EQ(data_files_count(ctx), 0);
    // No A option: the file was closed by the end of the run, so this command opens it again from
    // empty and " one" is gone.
    ASSERT_EQ(RunLines({"M22 (" + a + ") three"}), STOP_NORMAL) << StopText();
    ctl_end_run(ctx);
    std::ifstream in(a);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), " three\n") << "a new run writes the file anew";
}

}  // namespace

namespace {

// A mill with a rotary fourth axis of 45 degrees per unit.
class DataFilesRotaryTest : public exec_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string config = exec_test::kMill;
        // The nine characters of "NumAxes=3" give way to two settings, which keeps DPI inside the
        // [Settings] section. If kMill no longer held that text, find would return npos and
        // replace would throw.
        config.replace(config.find("NumAxes=3"), 9, "NumAxes=4\nDPI=45");
        config += "[Axis3]\nID=A\nStroke=1440\nSoftLimNeg=-720\nSoftLimPos=720\n";
        // StartMill builds its configuration from kMill alone, so this fixture calls Start with
        // its own text and must fetch the engine itself.
        Start(config);
        engine = exec_get_engine();
    }
    void TearDown() override {
        data_files_close_all(ctx);
        EngineFixture::TearDown();
    }
};

// The rotary axis is written in degrees, as programmed, whatever the
// degrees per unit and the unit system; the linear axes follow the units.
TEST_F(DataFilesRotaryTest, TheFourthAxisIsWrittenInDegrees) {
    // Checks that the edited configuration took effect; with another axis count or DPI the cases
    // below would prove nothing.
    ASSERT_EQ(ctx->axisCount, 4);
    ASSERT_EQ(ctx->dpi, 45);
    const std::string file = (folder.path() / "a.txt").string();
    // At 45 degrees per unit A90 is 2 units, yet 90 must be written under both G20 and G21. X does
    // follow the units: X25.4 under G21 is one inch and is written as 25.4.
    struct Case {
        std::vector<std::string> program;
        const char* line;
    } cases[] = {
        {{"G20", "G0 X1 A90"}, "1 90\n"},
        {{"G20", "G0 X0.5 A-22.5"}, "0.5 -22.5\n"},
        {{"G21", "G0 X25.4 A90"}, "25.4 90\n"},
        {{"G21", "G0 X12.7 A360"}, "12.7 360\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> program = c.program;
        // The C option closes the file after its line, so the next case starts it anew and the
        // file holds one line at each comparison.
        program.push_back("M22 (" + file + ",C)@X @A");
        ASSERT_EQ(RunLines(program), STOP_NORMAL) << program[1] << ": " << StopText();
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str(), c.line) << c.program[0] << " " << c.program[1];
    }
}

}  // namespace
