// NC programs run end to end through the stepper back-end, as `ncrun
// --controller` runs them: the stepper API's simulated card moves inside
// ncrun, and the positions read back from it after each line are those the
// simulated mill reaches. Homing runs on the card's X switch.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/run_command.h"

#if defined(NCRUN_PATH) && defined(SOURCE_DIR)

namespace {

using Result = platform::test::ToolRun;

Result ncrun(const std::string& args, const std::string& env = "", int seconds = 120) {
    return platform::test::run_tool(NCRUN_PATH, args, {.seconds = seconds, .environment = env, .keepErrors = false});
}

const std::string kSource = SOURCE_DIR;
const std::string kStepperMill = kSource + "/data/+StepMill3/#STP0001";
const std::string kSimulatedMill = kSource + "/data/+SimMill3/#SIM0001";

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The position lines ("<line> x y z") of a trace.
std::vector<std::string> positions(const std::string& trace) {
    static const std::regex line(R"(^\d+ -?\d+\.\d+ -?\d+\.\d+ -?\d+\.\d+$)");
    std::vector<std::string> out;
    std::istringstream in(trace);
    for (std::string l; std::getline(in, l);) {
        if (std::regex_match(l, line)) out.push_back(l);
    }
    return out;
}

// A private copy of the sample mill. Its simulated card has a limit switch
// at both ends of every axis' travel; each axis homes onto the one at its
// home end (X's negative, Y's and Z's positive), 0.25 in from power-up.
class HomingMill : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("pv_home_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::copy(kStepperMill, folder_, std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(folder_ / "home");
        ::setenv("HOME", (folder_ / "home").c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void edit(const std::string& from, const std::string& to) {
        const auto path = folder_ / "Machine.cfg";
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(path) << text;
    }
    Result run(const std::string& program) {
        const auto path = folder_ / "home.nc";
        std::ofstream(path) << program;
        return ncrun("--config " + quoted(folder_.string()) + " --controller --trace " + quoted(path.string()));
    }
    std::filesystem::path folder_;
};

TEST(NcrunOnStepper, CardReachesTheSimulatedMillsPositions) {
    const std::string program = quoted(kSource + "/data/+StepMill3/Samples/STPDEMO.NC");
    const Result onCard = ncrun("--config " + quoted(kStepperMill) + " --controller --speed 10 --trace " + program);
    const Result simulated = ncrun("--config " + quoted(kSimulatedMill) + " --controller --trace " + program);
    EXPECT_EQ(onCard.status, 0) << onCard.out;
    ASSERT_EQ(simulated.status, 0) << simulated.out;
    EXPECT_NE(onCard.out.find("Normal Program Stop"), std::string::npos) << onCard.out;
    EXPECT_EQ(positions(onCard.out), positions(simulated.out));
    EXPECT_GT(positions(onCard.out).size(), 5u);
}

TEST_F(HomingMill, SetThenCheckFindsTheReferenceAgain) {
    const Result r = run("G90 G20\nG28 X0 C1\nG30 X0 C1\nG0 Y-1\nM2\n");
    EXPECT_NE(r.out.find("Normal Program Stop"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Reference Point Check Failed"), std::string::npos) << r.out;
    // The last position read back: X where the check found the switch, at
    // the zero the set gave it (within a step of the card).
    const auto lines = positions(r.out);
    ASSERT_FALSE(lines.empty()) << r.out;
    int line = 0;
    double x = 1, y = 0;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "%d %lf %lf", &line, &x, &y), 3);
    EXPECT_EQ(line, 4);
    EXPECT_LE(std::fabs(x), 0.001);
    EXPECT_DOUBLE_EQ(y, -1.0);
}

TEST_F(HomingMill, CheckOutsideTheToleranceStopsTheRun) {
    edit("RefPtPos=0 0 0", "RefPtPos=0.01 0 0");
    const Result r = run("G90 G20\nG28 X0 C1\nG30 X0 C1\nG0 Y-1\nM2\n");
    EXPECT_NE(r.out.find("Reference Point Check Failed: X "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Normal Program Stop"), std::string::npos) << r.out;
}

// The home command's G28 homes every axis from wherever the axes stand,
// and checking afterwards finds each reference again: every axis ends at
// its home position.
TEST_F(HomingMill, HomeCommandHomesEveryAxisAndTheCheckFindsThemAll) {
    const Result r = run("G90 G20\nG0 X3 Y-2 Z-1\nG28\nG30 X0 Y0 Z0 C1\nM2\n");
    EXPECT_NE(r.out.find("Normal Program Stop"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Reference Point Check Failed"), std::string::npos) << r.out;
    const auto lines = positions(r.out);
    ASSERT_GE(lines.size(), 2u) << r.out;
    int line = 0;
    double x = 1, y = 1, z = 1;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "%d %lf %lf %lf", &line, &x, &y, &z), 4);
    EXPECT_LE(std::fabs(x), 0.001) << r.out;
    EXPECT_LE(std::fabs(y), 0.001) << r.out;
    EXPECT_LE(std::fabs(z), 0.001) << r.out;
}

// A switch taken off the card's input map: the search for it runs no
// farther than the axis' stroke and its retract, and the run stops there
// naming the axis instead of driving on.
TEST_F(HomingMill, SearchWithoutItsSwitchStopsWithinTheTravelNamingTheAxis) {
    struct Case {
        const char* mapLine;
        const char* unwired;
        char letter;
        int axis;
        double stroke;
    };
    // The built map holds 96-106 in one line: Z's positive limit (106) is
    // its last entry, X's negative limit (96) its first.
    for (const Case& c : {Case{"InMap0=96 11 2 5 5 0 2 3 4 0 5 3 4", "InMap0=96 11 2 5 5 0 2 3 4 0 5 3 0", 'Z', 2, 5.0},
                          Case{"InMap0=96 11 2 5 5", "InMap0=96 11 0 5 5", 'X', 0, 10.0}}) {
        SCOPED_TRACE(c.letter);
        SetUp();
        edit(c.mapLine, c.unwired);
        const Result r = run("G90 G20\nG28\nM2\n");
        EXPECT_NE(r.out.find(std::string("Home Switch Not Found within the Travel of the Axis: ") + c.letter),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("Normal Program Stop"), std::string::npos) << r.out;
        const auto lines = positions(r.out);
        ASSERT_FALSE(lines.empty()) << r.out;
        double v[3] = {};
        int line = 0;
        ASSERT_EQ(std::sscanf(lines.back().c_str(), "%d %lf %lf %lf", &line, &v[0], &v[1], &v[2]), 4);
        // Power-up stands 0.25 in inside the travel; the retract is 0.035 in.
        EXPECT_GT(std::fabs(v[c.axis]), c.stroke - 0.3) << r.out;
        EXPECT_LE(std::fabs(v[c.axis]), c.stroke + 0.035 + 1e-3) << r.out;
    }
}

// G92.1 zeroes the card's counter of each named axis where the machine
// stands, whatever card axis drives it; plain G92 only shifts the program's
// coordinates. Either way the program's next moves go where it means them:
// after G92.1 X0 at X1, X0.5 is 0.5 from there on the zeroed counter, and
// Y, whose counter was left alone, still reads -1 until it moves.
TEST_F(HomingMill, SetPositionZeroesOnlyTheNamedCountersAndTheNextMovesLandOnThem) {
    struct Case {
        const char* name;
        const char* axisMap;
        const char* code;
        const char* counterRead;  // line 3 when the zeroed counter is read at once; null: no line 3
        std::vector<std::string> afterNextMoves;
    };
    const std::vector<std::string> zeroed = {"4 0.5000 -1.0000 0.0000", "5 0.0000 0.0000 0.0000"};
    const std::vector<std::string> shifted = {"4 1.5000 -1.0000 0.0000", "5 1.0000 0.0000 0.0000"};
    const Case cases[] = {
        {"G92.1", "AxisMap=0 1 2", "G92.1", "3 0.0000 -1.0000 0.0000", zeroed},
        {"G92.1 on swapped card axes", "AxisMap=1 0 2", "G92.1", "3 0.0000 -1.0000 0.0000", zeroed},
        {"G92", "AxisMap=0 1 2", "G92", nullptr, shifted},
        {"G92 on swapped card axes", "AxisMap=1 0 2", "G92", nullptr, shifted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        edit("AxisMap=0 1 2", c.axisMap);
        const auto path = folder_ / "g92.nc";
        std::ofstream(path) << "G90 G20\nG0 X1 Y-1\n" << c.code << " X0\nG0 X0.5\nG0 X0 Y0\nM2\n";
        const Result r =
            ncrun("--config " + quoted(folder_.string()) + " --controller --speed 20 --trace " + quoted(path.string()));
        EXPECT_NE(r.out.find("Normal Program Stop"), std::string::npos) << r.out;
        auto lines = positions(r.out);
        ASSERT_GE(lines.size(), 3u) << r.out;
        EXPECT_EQ(lines.front(), "2 1.0000 -1.0000 0.0000") << r.out;
        // The card reports a zeroed counter a moment later: line 3 is there
        // only when the trace read it after that.
        if (lines[1].rfind("3 ", 0) == 0) {
            EXPECT_EQ(lines[1], c.counterRead ? c.counterRead : "no line 3") << r.out;
            lines.erase(lines.begin() + 1);
        }
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.afterNextMoves) << r.out;
        TearDown();
    }
}

// Each stepper sample's demo program, run twice in a row as an operator
// would, ends both times at the same positions with the same tools.
TEST(NcrunOnStepper, EachSampleRunsItsDemoTwiceToTheSameEnd) {
    struct Sample {
        const char* folder;
        const char* program;
        const char* end;
    };
    for (const Sample& s : {Sample{"#STP0001", "STPDEMO.NC", "12 0.0000 0.0000 0.0000"},
                            Sample{"#STP0002", "STPATC.NC", "14 0.0000 0.0000 0.0000"},
                            Sample{"#STP0003", "STPATC.NC", "14 0.0000 0.0000 0.0000"}}) {
        SCOPED_TRACE(s.folder);
        const auto folder = std::filesystem::temp_directory_path() /
                            ("pv_demo_" + std::to_string(::getpid()) + "_" + std::string(s.folder + 1));
        std::filesystem::remove_all(folder);
        std::filesystem::copy(kSource + "/data/+StepMill3/" + s.folder, folder,
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(folder / "home");
        const std::string args = "--config " + quoted(folder.string()) + " --controller --speed 20 --trace " +
                                 quoted(kSource + "/data/+StepMill3/Samples/" + s.program);
        const std::string env = "env -u PRAVO_SIM_CARD HOME=" + quoted((folder / "home").string()) + " ";
        const Result first = ncrun(args, env, 300);
        const Result second = ncrun(args, env, 300);
        std::filesystem::remove_all(folder);
        for (const Result* r : {&first, &second}) {
            EXPECT_EQ(r->status, 0) << r->out;
            EXPECT_NE(r->out.find("Normal Program Stop"), std::string::npos) << r->out;
            ASSERT_FALSE(positions(r->out).empty()) << r->out;
            EXPECT_EQ(positions(r->out).back(), s.end) << r->out;
        }
        // Positions read while an axis moves depend on when they were read;
        // where each run ends does not.
        EXPECT_EQ(positions(first.out).back(), positions(second.out).back());
        const auto stations = [](const std::string& out) { return out.substr(out.rfind("Stations:") + 1); };
        if (first.out.find("Stations:") != std::string::npos) {
            EXPECT_EQ(stations(first.out), stations(second.out));
        }
    }
}

// The platter mill on the new card (only it drives the platter): its home
// search ends at the encoder's index and both changes reach their holders.
TEST(NcrunOnStepper, PlatterChangesToolsOnTheNewCard) {
    const auto folder = std::filesystem::temp_directory_path() / ("pv_platter_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::copy(kSource + "/data/+StepMill3/#STP0002", folder, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(folder / "home");
    std::ofstream(folder / "m6.nc") << "G90\nM6 T2\nG0 X1 Y-1\nM6 T3\nG0 X2\nM30\n";
    // Twenty times faster than real time: each change takes the platter most
    // of a minute.
    // The folder says the card is a new one: nothing in the environment does.
    const Result r = ncrun("--config " + quoted(folder.string()) + " --controller --speed 20 --trace " +
                               quoted((folder / "m6.nc").string()),
                           "env -u PRAVO_SIM_CARD HOME=" + quoted((folder / "home").string()) + " ", 300);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("spindle: station 3, tool 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Normal Program Stop"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("5 2.0000 -1.0000 0.0000"), std::string::npos) << r.out;
}

}  // namespace

#endif
