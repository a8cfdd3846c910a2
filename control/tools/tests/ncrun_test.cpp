// The headless runner as its users call it: golden traces of small NC
// programs, the estimate, and its answers to bad arguments.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "control/kernel/tests/control_test_support.h"
#include "platform/testing/run_command.h"

#if defined(NCRUN_PATH) && defined(GOLDEN_DIR)

namespace {

namespace fs = std::filesystem;

using NcrunResult = platform::test::ToolRun;

std::string quoted(const std::string& arg) { return platform::test::shell_quoted(arg); }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class NcrunTest : public ::testing::Test {
protected:
    // A runner that never exits is ended, and fails with 124.
    NcrunResult Run(const std::string& args) {
        return platform::test::run_tool(NCRUN_PATH, args, {.seconds = 60, .environment = {}, .keepErrors = true});
    }
    std::string Program(const std::string& text) {
        folder.write("program.nc", text);
        return quoted(folder.file("program.nc"));
    }

    control_test::TempFolder folder;
};

// A program of the golden folder run with an option, its output compared
// with the file of the same name beside it.
class GoldenTest : public NcrunTest, public ::testing::WithParamInterface<const char*> {
protected:
    void ExpectGolden(const std::string& option, const std::string& extension) {
        const fs::path program = fs::path(GOLDEN_DIR) / (std::string(GetParam()) + ".nc");
        const std::string expected = read_file(fs::path(GOLDEN_DIR) / (std::string(GetParam()) + extension));
        ASSERT_FALSE(expected.empty());
        const NcrunResult result = Run(option + " " + quoted(program.string()));
        EXPECT_EQ(result.out, expected);
        const bool normal = expected.ends_with("Normal Program Stop\n");
        EXPECT_EQ(result.status, normal ? 0 : 1);
        EXPECT_EQ(result.err, "");
    }
};

class GoldenTraceTest : public GoldenTest {};

TEST_P(GoldenTraceTest, TheTraceOfTheProgramIsTheOneBesideIt) { ExpectGolden("--trace", ".trace"); }

INSTANTIATE_TEST_SUITE_P(Programs, GoldenTraceTest,
                         ::testing::Values("lines", "arcs", "subprograms", "error", "arcs_many", "macros"));

#ifdef MIVO_DATA_DIR
// Programs of the sample lathe, run as divuz runs them (the lathe tool
// library, Z on axis 0 and X on axis 1): its own options, and the file the
// output is compared with.
struct LatheGolden {
    const char* program;
    const char* options;
    const char* expected;
};

class GoldenLatheTest : public NcrunTest, public ::testing::WithParamInterface<LatheGolden> {};

TEST_P(GoldenLatheTest, TheSampleLatheTracesTheOneBesideIt) {
    const LatheGolden& c = GetParam();
    // The sanitizer trees build only the programs free of Qt; the lathe tool
    // library server links Qt and is built with the whole tree.
    if (!fs::exists(fs::path(NCRUN_PATH).parent_path() / "libTurnkit.so"))
        GTEST_SKIP() << "the lathe tool library server libTurnkit.so is not built in this tree";
    const fs::path lathe = fs::path(MIVO_DATA_DIR) / "+SimLathe2" / "#SIML0001";
    const std::string expected = read_file(fs::path(GOLDEN_DIR) / c.expected);
    ASSERT_FALSE(expected.empty()) << c.expected;
    const NcrunResult result = Run("--config " + quoted(lathe.string()) + " " + c.options + " " +
                                   quoted((fs::path(GOLDEN_DIR) / c.program).string()));
    EXPECT_EQ(result.out, expected) << c.expected;
    EXPECT_EQ(result.status, expected.ends_with("Normal Program Stop\n") ? 0 : 1) << c.expected;
    EXPECT_EQ(result.err, "") << c.expected;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, GoldenLatheTest,
    ::testing::Values(LatheGolden{"lathe_offsets.nc", "--controller --trace", "lathe_offsets.trace"},
                      LatheGolden{"lathe_offsets.nc", "--trace", "lathe_offsets.verify"},
                      LatheGolden{"lathe_bad_tool.nc", "--controller --trace", "lathe_bad_tool.trace"},
                      // Each cycle family move by move; a thread pass costs no time.
                      LatheGolden{"lathe_drilling.nc", "--moves", "lathe_drilling.moves"},
                      LatheGolden{"lathe_turning.nc", "--moves", "lathe_turning.moves"},
                      LatheGolden{"lathe_thread.nc", "--moves", "lathe_thread.moves"},
                      LatheGolden{"lathe_thread.nc", "--estimate", "lathe_thread.estimate"},
                      LatheGolden{"lathe_arcs.nc", "--moves", "lathe_arcs.moves"},
                      LatheGolden{"lathe_repeat.nc", "--moves", "lathe_repeat.moves"},
                      // The turret indexes on M6 and takes the tool's offsets.
                      LatheGolden{"lathe_turret.nc", "--controller --trace", "lathe_turret.trace"}));

// A verify run and an estimate take the turret's T words as the machine does:
// T0, the empty position that the library does not define, passes; the
// undefined T5 stops each of them at its line.
TEST_F(NcrunTest, TheLatheTurretVerifiesAndEstimatesAsItRuns) {
    if (!fs::exists(fs::path(NCRUN_PATH).parent_path() / "libTurnkit.so"))
        GTEST_SKIP() << "the lathe tool library server libTurnkit.so is not built in this tree";
    const fs::path lathe = fs::path(MIVO_DATA_DIR) / "+SimLathe2" / "#SIML0001";
    const fs::path program = fs::path(GOLDEN_DIR) / "lathe_turret.nc";
    for (const char* options : {"--controller --trace", "--trace", "--estimate"}) {
        const NcrunResult result =
            Run("--config " + quoted(lathe.string()) + " " + options + " " + quoted(program.string()));
        EXPECT_TRUE(result.out.ends_with("Error at line 17, column 1\nInvalid 'T' Code\n")) << options << result.out;
    }
}

// A lathe whose configuration names a NextMove card is refused before any
// card is asked for.
TEST_F(NcrunTest, ALatheNamingANextMoveCardStartsNoController) {
    if (!fs::exists(fs::path(NCRUN_PATH).parent_path() / "libTurnkit.so"))
        GTEST_SKIP() << "the lathe tool library server libTurnkit.so is not built in this tree";
    fs::copy(fs::path(MIVO_DATA_DIR) / "+SimLathe2", folder.path() / "+SimLathe2", fs::copy_options::recursive);
    const fs::path config = folder.path() / "+SimLathe2" / "#SIML0001";
    for (const char* name : {"Machine.cfg", "Machine.mcf"}) {
        std::string text = read_file(config / name);
        const std::size_t at = text.find("ControllerType=0");
        ASSERT_NE(at, std::string::npos) << name;
        text.replace(at, 16, "ControllerType=4");
        folder.write("+SimLathe2/#SIML0001/" + std::string(name), text);
    }
    const NcrunResult result = Run("--controller --config " + quoted(config.string()) + " " + Program("M30\n"));
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("names a NextMove card, which the lathe edition does not drive"), std::string::npos)
        << result.err;
}

// A lathe cycle block the interpreter or the cycle's set-up refuses: the run
// stops at that block, before any move of the cycle, with the lathe's text.
struct LatheCycleError {
    const char* block;
    const char* text;
};

class LatheCycleErrorTest : public NcrunTest, public ::testing::WithParamInterface<LatheCycleError> {};

TEST_P(LatheCycleErrorTest, TheCycleStopsTheRunWithItsText) {
    if (!fs::exists(fs::path(NCRUN_PATH).parent_path() / "libTurnkit.so"))
        GTEST_SKIP() << "the lathe tool library server libTurnkit.so is not built in this tree";
    const LatheCycleError& c = GetParam();
    const fs::path lathe = fs::path(MIVO_DATA_DIR) / "+SimLathe2" / "#SIML0001";
    const std::string program = std::string("G90 G20\nG0 Z-1.0 X-1.5\n") + c.block + "\nG0 Z0 X0\nM30\n";
    const NcrunResult result = Run("--moves --config " + quoted(lathe.string()) + " " + Program(program));
    EXPECT_EQ(result.out, std::string("2 G0 -1.0000 -1.5000 0.0000\n2 -1.0000 -1.5000 0.0000\n") +
                              "Error at line 3, column 1\n" + c.text + "\n")
        << c.block;
    EXPECT_EQ(result.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, LatheCycleErrorTest,
    ::testing::Values(LatheCycleError{"G72 Z-1.5 X-1.0 K-0.5 I0 F5", "'Q' CODE Required."},
                      LatheCycleError{"G83 R-1.1 Z-1.5 Q0.0005 F5", "'Q' Value is too small."},
                      // A step within the tolerance would never reach the arc.
                      LatheCycleError{"G72 Z-1.5 X-1.0 K-0.5 I0 Q0 F5", "'Q' Value is too small."},
                      LatheCycleError{"G72 Z-1.5 X-1.005 K-0.5 I0 Q0.1 F5", "G72/73 Arc radii differ by too much."},
                      // 120 degrees between the start and the end around the centre.
                      LatheCycleError{"G72 Z-1.75 X-1.0670 K-0.5 I0 Q0.1 F5",
                                      "G72/73 Arc must be contained in a single quadrant."},
                      LatheCycleError{"G77 Z-2.0 X-1.7 Q0.1 R-0.3 F5", "Taper amount is larger than the total depth."},
                      LatheCycleError{"G81 Z-1.5 F5", "Specified cycle requires R Code"},
                      LatheCycleError{"G77 X-1.7 Q0.1 F5", "Specified cycle requires Z Code"}));

// A lathe's recording holds the lathe's records: tool records with the
// library's outline (once since the start), moves in millionths, X negated.
TEST_F(NcrunTest, TheSampleLatheRecordsTheLathesRecords) {
    if (!fs::exists(fs::path(NCRUN_PATH).parent_path() / "libTurnkit.so"))
        GTEST_SKIP() << "the lathe tool library server libTurnkit.so is not built in this tree";
    const fs::path lathe = fs::path(MIVO_DATA_DIR) / "+SimLathe2" / "#SIML0001";
    // The sample's turret starts with tool 1 in place (its stations are
    // filled), so both runs start by recording tool 1 with its outline.
    const std::pair<const char*, const char*> runs[] = {
        {"", "G20 G90\nG43 T1\nG0 Z-0.5 X-0.25\nG49\nM30\n"},
        {"--controller ", "G20 G90\nM6 T1\nG43 T1\nG0 Z-0.5 X-0.25\nG49\nM30\n"}};
    for (const auto& [mode, text] : runs) {
        const std::string recording = folder.file("lathe.ncp");
        fs::remove(recording);
        const NcrunResult result = Run("--config " + quoted(lathe.string()) + " " + mode + "--record " +
                                       quoted(recording) + " " + Program(text));
        ASSERT_EQ(result.status, 0) << mode << result.err;
        const std::string bytes = read_file(recording);
        const auto u = [&bytes](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
        const auto tool_at = [&](std::size_t i) { return u(i) == 0x04u && (u(i + 1) | u(i + 2) << 8) == 1u; };
        ASSERT_GE(bytes.size(), 9u) << mode;
        ASSERT_TRUE(tool_at(0)) << mode << "tool 1 first";
        const unsigned points = u(3) | u(4) << 8;
        EXPECT_GT(points, 2u) << mode;
        // G43 records tool 1 again, without points: written once since the start.
        std::size_t next = 9 + 8 * points;
        int again = 0;
        for (; next + 9 <= bytes.size() && tool_at(next); next += 9, ++again)
            EXPECT_EQ(u(next + 3) | u(next + 4) << 8, 0u) << mode << "count 0 when already written";
        EXPECT_GE(again, 1) << mode;
        // The rapid to Z -0.5, X -0.25: X stored negated.
        const std::string rapid("\x22\x03\xE0\x5E\xF8\xFF\x90\xD0\x03\x00", 10);
        ASSERT_GE(bytes.size(), next + 10) << mode;
        EXPECT_EQ(bytes.substr(next, 10), rapid) << mode;
    }
}

// Reading the lathe's tools needs no windowing library: loading one costs a
// headless run several times its own start-up.
TEST_F(NcrunTest, TheSampleLatheRunsWithoutLoadingAWindowingLibrary) {
    if (!fs::exists(fs::path(NCRUN_PATH).parent_path() / "libTurnkit.so"))
        GTEST_SKIP() << "the lathe tool library server libTurnkit.so is not built in this tree";
    const fs::path lathe = fs::path(MIVO_DATA_DIR) / "+SimLathe2" / "#SIML0001";
    const NcrunResult result = platform::test::run_tool(
        NCRUN_PATH, "--config " + quoted(lathe.string()) + " --estimate " + Program("G20 G90\nG43 T1\nM30\n"),
        {.seconds = 60, .environment = "LD_DEBUG=libs", .keepErrors = true});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("libTurnkit.so"), std::string::npos) << "the server is loaded";
    EXPECT_EQ(result.err.find("libQt6"), std::string::npos);
}
#endif

class GoldenEstimateTest : public GoldenTest {};

// Every arc, chord and macro value counts toward the figures: a change in how
// they are reached must not move them by a second.
TEST_P(GoldenEstimateTest, TheEstimateOfTheProgramIsTheOneBesideIt) { ExpectGolden("--estimate", ".estimate"); }

INSTANTIATE_TEST_SUITE_P(Programs, GoldenEstimateTest, ::testing::Values("arcs_many", "macros"));

// The recording of a program, byte for byte: moves, arcs taken whole or cut
// into chords, tool records, on a verify run and on the controller. A
// faster way to the same records must not move a byte.
struct GoldenRecording {
    const char* program;
    const char* options;
    const char* expected;
};

class GoldenRecordingTest : public NcrunTest, public ::testing::WithParamInterface<GoldenRecording> {};

TEST_P(GoldenRecordingTest, TheRecordingIsTheOneBesideTheProgram) {
    const GoldenRecording& c = GetParam();
    const std::string expected = read_file(fs::path(GOLDEN_DIR) / c.expected);
    ASSERT_FALSE(expected.empty()) << c.expected;
    const std::string recording = folder.file("run.ncp");
    const NcrunResult result = Run(std::string(c.options) + "--record " + quoted(recording) + " " +
                                   quoted((fs::path(GOLDEN_DIR) / c.program).string()));
    EXPECT_EQ(result.status, 0) << c.expected << result.err;
    const std::string recorded = read_file(recording);
    EXPECT_EQ(recorded.size(), expected.size()) << c.expected;
    EXPECT_TRUE(recorded == expected) << c.expected << ": the records differ";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, GoldenRecordingTest,
    ::testing::Values(GoldenRecording{"lines.nc", "", "lines.ncp"}, GoldenRecording{"arcs.nc", "", "arcs.ncp"},
                      GoldenRecording{"arcs_many.nc", "", "arcs_many.ncp"},
                      GoldenRecording{"macros.nc", "", "macros.ncp"},
                      GoldenRecording{"subprograms.nc", "", "subprograms.ncp"},
                      GoldenRecording{"lines.nc", "--controller ", "lines.controller.ncp"},
                      GoldenRecording{"arcs.nc", "--controller ", "arcs.controller.ncp"},
                      GoldenRecording{"subprograms.nc", "--controller ", "subprograms.controller.ncp"}));

TEST_F(NcrunTest, TheEstimateOfNinetySecondsOfMovesReadsOneMinuteThirty) {
    const NcrunResult result = Run("--estimate " + Program("G90 G20\nG1 X10 F10\nG1 X15\nM2\n"));
    EXPECT_EQ(result.out,
              "Estimated Time (HH:MM:SS): 00:01:30\n"
              "Estimated Distance (in): 15\n"
              "Normal Program Stop\n");
    EXPECT_EQ(result.status, 0);
}

// --estimate beside --controller still runs the program on the controller
// (its tool change shows in the changer's stations), then estimates it.
TEST_F(NcrunTest, AnEstimateBesideTheControllerComesAfterTheRun) {
    fs::copy(fs::path(MIVO_DATA_DIR) / "+SimMill3/#SIM0002", folder.path() / "changer", fs::copy_options::recursive);
    fs::create_directories(folder.path() / "home");
    const NcrunResult result = platform::test::run_tool(
        NCRUN_PATH,
        "--config " + quoted(folder.file("changer")) + " --controller --estimate --speed 100 " +
            Program("G90 G20\nM6 T2\nG0 X1\nM30\n"),
        {.seconds = 60, .environment = "HOME=" + quoted(folder.file("home")), .keepErrors = true});
    EXPECT_NE(result.out.find("spindle: station 2, tool 2\nEstimated Time (HH:MM:SS): "), std::string::npos)
        << result.out;
    EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(NcrunTest, AnAbsurdlyLongMoveEstimatesTheLongestTimeNotANegativeOne) {
    const NcrunResult result = Run("--estimate " + Program("G90 G20\nG1 X99999999999999999999999 F10\nM2\n"));
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "Estimated Time (HH:MM:SS): 2147483647:00:00");
    EXPECT_EQ(result.status, 0);
}

TEST_F(NcrunTest, AFourAxisMachineTracesItsFourthAxisToo) {
    const fs::path sample = fs::path(MIVO_DATA_DIR) / "+SimMill3/#SIM0001";
    fs::create_directory(folder.path() / "mill4");
    fs::copy_file(sample / "Machine.COD", folder.path() / "mill4" / "Machine.COD");
    std::string config = read_file(sample / "MachineSim.cfg");
    config.replace(config.find("NumAxes=3"), 9, "NumAxes=4");
    config += "\n[Axis3]\nID=A\nStroke=360\nSoftLimNeg=-360\nSoftLimPos=360\n";
    folder.write("mill4/MachineSim.cfg", config);
    const NcrunResult result = Run("--trace --config " + quoted(folder.file("mill4")) + " " + Program("G0 X1\nM2\n"));
    EXPECT_EQ(result.out, "1 1.0000 0.0000 0.0000 0.0000\nNormal Program Stop\n");
    EXPECT_EQ(result.status, 0);
}

TEST_F(NcrunTest, AFolderWithOnlyItsBaseAndOptionsIsBuiltBeforeItRuns) {
    const fs::path sample = fs::path(MIVO_DATA_DIR) / "+SimMill3/#SIM0001";
    const fs::path mill = folder.path() / "mill";
    fs::create_directories(mill);
    for (const char* name : {"Machine.COD", "Machine.mcf", "Tools.INI"}) fs::copy_file(sample / name, mill / name);
    fs::copy(sample / "Options", mill / "Options");
    const NcrunResult result = Run("--trace --config " + quoted(mill.string()) + " " + Program("G0 X1\nM2\n"));
    EXPECT_EQ(result.out, "1 1.0000 0.0000 0.0000\nNormal Program Stop\n") << result.err;
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(mill / "Machine.cfg"), read_file(sample / "Machine.cfg"));
    EXPECT_EQ(read_file(mill / "MachineSim.cfg"), read_file(sample / "MachineSim.cfg"));
}

// Only 127 characters of a line are read: a longer line must stop the run
// on that line, never run its cut text (X1.2345 cut to X1.234).
TEST_F(NcrunTest, ALineLongerThan127CharactersStopsTheRunNamingTheLine) {
    const std::string straddling = "G1" + std::string(119, ' ') + "X1.2345";  // 128 characters
    const NcrunResult result = Run("--trace " + Program("G90 G20 F10\n" + straddling + "\nM2\n"));
    EXPECT_EQ(result.out, "Error at line 2, column 128\nLine longer than 127 characters\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(NcrunTest, ALineOfExactly127CharactersRunsWhole) {
    const std::string exact = "G1" + std::string(118, ' ') + "X1.2345";  // 127 characters, CR LF ends
    const NcrunResult result = Run("--trace " + Program("G90 G20 F10\r\n" + exact + "\r\nM2\r\n"));
    EXPECT_EQ(result.out, "2 1.2345 0.0000 0.0000\nNormal Program Stop\n");
    EXPECT_EQ(result.status, 0);
}

// The sub-program scan passes over long stretches without labels or
// returns: what lies beyond them is still found, in either case, and a
// return to a missing label far down still stops the run on its line.
TEST_F(NcrunTest, LabelsAndReturnsBeyondLongPlainStretchesAreFound) {
    const auto plain = [](int lines) {
        std::string text;
        for (int i = 0; i < lines; ++i) text += "G0 X0.5\n";
        return text;
    };
    const struct {
        std::string program, out;
        int status;
    } cases[] = {
        {"G90 G20\nM98 P100\nM98 P200\nM30\n" + plain(3000) + "o100\nG0 X2\nm99\n" + plain(2100) + "O200\nG0 Y3\nM99\n",
         "3006 2.0000 0.0000 0.0000\n5109 2.0000 3.0000 0.0000\nNormal Program Stop\n", 0},
        {"G90 G20\nG0 X1\nM30\n" + plain(4100) + "M99 P77\n" + plain(10),
         "Error at line 4104, column 5\nGOTO Destination Not Found\n", 1},
    };
    for (const auto& c : cases) {
        const NcrunResult result = Run("--trace " + Program(c.program));
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.status, c.status);
    }
}

TEST_F(NcrunTest, AProgramThatPlaysASoundEnds) {
    const NcrunResult result = Run("--trace " + Program("M71 (x.wav)\nM2\n"));
    EXPECT_EQ(result.out, "Normal Program Stop\n");
    EXPECT_EQ(result.status, 0);
}

// Nobody can set an input here: the wait is passed with a warning naming the
// line and the input, and the moves after it are traced.
TEST_F(NcrunTest, AWaitForAnInputIsPassedWithAWarning) {
    const NcrunResult result = Run("--trace " + Program("G0 X1\nM66 H3\nG0 X2\nM2\n"));
    EXPECT_EQ(result.out, "1 1.0000 0.0000 0.0000\n3 2.0000 0.0000 0.0000\nNormal Program Stop\n");
    EXPECT_EQ(result.err, "ncrun: warning: line 2 waits for input #3 to go on; taken as reached\n");
    EXPECT_EQ(result.status, 0);
}

// Nobody answers the operator of the machine either: the manual tool
// change's prompt is answered with a warning naming the line and the prompt.
TEST_F(NcrunTest, AnOperatorsPromptIsAnsweredWithAWarning) {
    const NcrunResult result = Run("--controller " + Program("G0 X1\nM6 T2\nG0 X2\nM2\n"));
    EXPECT_EQ(result.out, "Normal Program Stop\n");
    EXPECT_NE(result.err.find("ncrun: warning: line 2 asks the operator: \"Insert Tool 2 now\"; taken as answered\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.status, 0);
}

// Output that cannot reach the disk fails the run's exit status and says
// which file: a data-output line, and the recording of --record.
TEST_F(NcrunTest, OutputToAFullDiskExitsWithOneNamingTheFile) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here to stand for a full disk";
    const NcrunResult m22 = Run(Program("G0 X1\nM22 (/dev/full) @X\nG0 X2\nM2\n"));
    EXPECT_EQ(m22.out, "Error opening file for M22: writing /dev/full failed (No space left on device)\n");
    EXPECT_EQ(m22.status, 1);

    const std::string program = Program("G0 X1\nG1 X2 F10\nM2\n");
    for (const char* mode : {"", "--controller "}) {
        const NcrunResult recorded = Run(std::string(mode) + "--record /dev/full " + program);
        EXPECT_EQ(recorded.out, "Normal Program Stop\n") << mode;
        EXPECT_NE(recorded.err.find("ncrun: the recording /dev/full could not be written (No space left on device)"),
                  std::string::npos)
            << mode << recorded.err;
        EXPECT_EQ(recorded.status, 1) << mode;
    }
}

// A recording that cannot be made stops the lathe before its run, as the
// mill's does (a bad argument, exit status 2).
TEST_F(NcrunTest, TheLathesRecordingIntoAFolderIsRefusedBeforeTheRun) {
    if (!fs::exists(fs::path(NCRUN_PATH).parent_path() / "libTurnkit.so"))
        GTEST_SKIP() << "the lathe tool library server libTurnkit.so is not built in this tree";
    const fs::path lathe = fs::path(MIVO_DATA_DIR) / "+SimLathe2" / "#SIML0001";
    const NcrunResult result = Run("--config " + quoted(lathe.string()) + " --record " +
                                   quoted(folder.path().string()) + " " + Program("G90 G20\nG0 Z-1\nM30\n"));
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("cannot create the recording"), std::string::npos) << result.err;
    EXPECT_EQ(result.status, 2);
}

// A run on the controller records its moves whether or not it traces them.
TEST_F(NcrunTest, TheControllerRunRecordsWithoutTheTrace) {
    const std::string program = Program("G0 X1\nG1 X2 F10\nM2\n");
    for (const char* mode : {"--controller ", "--controller --trace ", ""}) {
        const std::string recording = folder.file("run.ncp");
        fs::remove(recording);
        const NcrunResult result = Run(std::string(mode) + "--record " + quoted(recording) + " " + program);
        EXPECT_EQ(result.status, 0) << mode << result.err;
        // The tool (22 bytes), then a rapid and a feed of X (6 bytes each).
        EXPECT_EQ(fs::exists(recording) ? fs::file_size(recording) : 0u, 34u) << mode;
    }
}

struct BadCall {
    const char* args;
    const char* message;
};

class NcrunArgumentsTest : public NcrunTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(NcrunArgumentsTest, BadArgumentsAndConfigurationsExitWithTwoAndSayWhy) {
    std::string args = GetParam().args;
    for (std::size_t at; (at = args.find("PROGRAM")) != std::string::npos;) args.replace(at, 7, Program("M2\n"));
    for (std::size_t at; (at = args.find("TMP")) != std::string::npos;)
        args.replace(at, 3, quoted(folder.path().string()));
    const NcrunResult result = Run(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, NcrunArgumentsTest,
    ::testing::Values(BadCall{"", "no PROGRAM given"}, BadCall{"--fast PROGRAM", "unknown option --fast"},
                      BadCall{"PROGRAM PROGRAM", "only one PROGRAM"},
                      BadCall{"PROGRAM --config", "--config needs a folder"},
                      BadCall{"--config TMP/nowhere PROGRAM", "nowhere\" does not exist"},
                      BadCall{"--config TMP PROGRAM", "no machine configuration"},
                      BadCall{"TMP/missing.nc", "cannot open"},
                      BadCall{"--record TMP PROGRAM", "cannot create the recording"},
                      BadCall{"--controller --speed 0 PROGRAM", "--speed needs a factor above 0"},
                      BadCall{"--controller --speed", "--speed needs a factor"},
                      BadCall{"--speed 10 PROGRAM", "--speed applies to a run on the controller"}));

}  // namespace

#endif
