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

// A private copy of the sample mill whose X positive limit is the card's
// switch (input 1, active from 0.25 in): X homes onto it.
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
    edit("InMap0=100 0 2", "InMap0=104 0 2");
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
    edit("InMap0=100 0 2", "InMap0=104 0 2");
    edit("RefPtPos=0 0 0", "RefPtPos=0.01 0 0");
    const Result r = run("G90 G20\nG28 X0 C1\nG30 X0 C1\nG0 Y-1\nM2\n");
    EXPECT_NE(r.out.find("Reference Point Check Failed: X "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Normal Program Stop"), std::string::npos) << r.out;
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
    const Result r = ncrun("--config " + quoted(folder.string()) + " --controller --speed 20 --trace " +
                               quoted((folder / "m6.nc").string()),
                           "HOME=" + quoted((folder / "home").string()) + " PRAVO_SIM_CARD=new ", 300);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("spindle: station 3, tool 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Normal Program Stop"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("5 2.0000 -1.0000 0.0000"), std::string::npos) << r.out;
}

}  // namespace

#endif
