// NC programs run end to end through the NextMove back-end on a simulated
// card, as `ncrun --controller` runs them: the positions read back from the
// card after each line are those the simulated mill reaches.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "control/backends/tests/child_process.h"
#include "control/nextmove/wire/control_channel.h"
#include "hwsim/nextmove/testing/card_fixture.h"
#include "platform/time/clock.h"
#include "platform/testing/run_command.h"
#include "platform/time/scaled_clock.h"

#if defined(NCRUN_PATH) && defined(SOURCE_DIR)

namespace {

using Result = platform::test::ToolRun;

// The card of the fixture serves this process's runtime folder; ncrun
// inherits it and finds the card there.
Result ncrun(const std::string& args) {
    return platform::test::run_tool(NCRUN_PATH, args, {.seconds = 120, .environment = {}, .keepErrors = false});
}

const std::string kSource = SOURCE_DIR;
const std::string kNextMoveMill = "'" + kSource + "/data/+NMMill3/#NM0001'";
const std::string kSimulatedMill = "'" + kSource + "/data/+SimMill3/#SIM0001'";

std::string program(const std::string& path) { return "'" + kSource + "/" + path + "'"; }

// The last number of each trace line may differ by the card's resolution
// (reals cross the card's interface as single precision).
void expect_same_trace(const std::string& card, const std::string& simulated) {
    std::istringstream a(card), b(simulated);
    std::string la, lb;
    int lines = 0;
    while (std::getline(b, lb)) {
        ASSERT_TRUE(std::getline(a, la)) << "card trace ends before: " << lb;
        ++lines;
        std::istringstream fa(la), fb(lb);
        std::string wa, wb;
        while (fb >> wb) {
            ASSERT_TRUE(fa >> wa) << la << " | " << lb;
            const bool number = wb.find('.') != std::string::npos;
            if (number)
                EXPECT_NEAR(std::stod(wa), std::stod(wb), 0.0005) << la << " | " << lb;
            else
                EXPECT_EQ(wa, wb) << la << " | " << lb;
        }
    }
    EXPECT_FALSE(std::getline(a, la)) << "card trace goes on: " << la;
    EXPECT_GT(lines, 3);
}

class NcrunOnNextMove : public ::testing::TestWithParam<const char*> {};

TEST_P(NcrunOnNextMove, CardReachesTheSimulatedMillsPositions) {
    // The traces compare positions, not times: the card in this process and
    // both runs pass ten times faster than real time.
    platform::ScaledClock faster(10);
    platform::ScopedClock useFaster(faster);
    nmcard::testing::RunningCard card;
    ASSERT_TRUE(card.started());
    const Result onCard =
        ncrun("--config " + kNextMoveMill + " --controller --speed 10 --trace " + program(GetParam()));
    const Result simulated =
        ncrun("--config " + kSimulatedMill + " --controller --speed 10 --trace " + program(GetParam()));
    EXPECT_EQ(onCard.status, 0) << onCard.out;
    ASSERT_EQ(simulated.status, 0) << simulated.out;
    EXPECT_NE(onCard.out.find("Normal Program Stop"), std::string::npos) << onCard.out;
    expect_same_trace(onCard.out, simulated.out);
}

INSTANTIATE_TEST_SUITE_P(Programs, NcrunOnNextMove,
                         ::testing::Values("control/backends/nextmove/tests/programs/spindle_arcs.nc",
                                           "data/+NMMill3/Samples/DEMO.NC"),
                         [](const auto& info) { return info.index == 0 ? "SpindleArcs" : "Demo"; });

// The skip moves wait on an input the machine does not enable: they are left
// out, so the probe never drives towards the work, and the moves after them
// start from where the machine stands.
TEST(NcrunSkipMove, OnAnInputTheMachineDoesNotEnableIsLeftOut) {
    nmcard::testing::RunningCard card;
    ASSERT_TRUE(card.started());
    const Result run = ncrun("--config " + kNextMoveMill + " --controller --trace " +
                             program("control/backends/nextmove/tests/programs/skip_move.nc"));
    EXPECT_EQ(run.status, 0) << run.out;
    // X2 is reached from line 3's point (Y -0.5), and is read back when line 5 ends.
    EXPECT_NE(run.out.find("\n5 2.0000 -0.5000 0.0000\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("-1.5000"), std::string::npos) << "the left-out skip's end\n" << run.out;
    EXPECT_NE(run.out.find("Normal Program Stop"), std::string::npos) << run.out;
}

// Rigid tapping needs the servo spindle: the sample with it taps both holes
// and goes on; the plain spindle's sample stops at the cycle.
TEST(NcrunRigidTap, ServoSpindleTapsAndThePlainOneRefuses) {
    nmcard::testing::RunningCard card;
    ASSERT_TRUE(card.started());
    const std::string tap = program("control/backends/nextmove/tests/programs/rigid_tap.nc");
    const Result servo = ncrun("--config '" + kSource + "/data/+NMMill3/#NM0003' --controller --trace " + tap);
    EXPECT_EQ(servo.status, 0) << servo.out;
    EXPECT_NE(servo.out.find("9 2.0000 -1.0000 0.0000\n"), std::string::npos) << servo.out;
    EXPECT_NE(servo.out.find("Normal Program Stop"), std::string::npos) << servo.out;
    const Result plain = ncrun("--config " + kNextMoveMill + " --controller " + tap);
    EXPECT_NE(plain.status, 0);
    EXPECT_NE(plain.out.find("Error: Tapping Cycle Not Supported"), std::string::npos) << plain.out;
}

#ifdef NMCARD_PATH
// The card program dies in the middle of a move (killed, as a crash or a
// pulled cable would end it): the run ends with the communications error
// soon after the card's silence passes its bound, with or without the
// trace's one-command-at-a-time sending.
class NcrunCardDies : public ::testing::TestWithParam<const char*> {};

TEST_P(NcrunCardDies, RunEndsWithTheCommunicationsError) {
    char pattern[] = "/tmp/nmcard-dies-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    std::ofstream(folder / "long.nc") << "G90 G20\nG1 X2 F20\nG1 X0\nG1 X2\nM2\n";
    const std::string device = "\\\\.\\NextMovePCI0";
    backends::testing::ChildProcess card(NMCARD_PATH, {});
    ASSERT_TRUE(card.Started());
    for (int i = 0; i < 500 && !nextmove::send_control(device, "last"); ++i) platform::sleep_ms(10);
    ASSERT_TRUE(nextmove::send_control(device, "last")) << "the card program answers";
    // Killed once axis 0 is on its way.
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        for (int i = 0; i < 3000; ++i) {
            const auto dump = nextmove::send_control(device, "dump");
            const auto at = dump ? dump->find("axis 0 position ") : std::string::npos;
            if (at != std::string::npos && std::stod(dump->substr(at + 16)) > 0.1) break;
            platform::sleep_ms(10);
        }
        card.Kill();
        killed = true;
    });
    // A generous bound: the card's silence ends the run after 5 s.
    const Result run = platform::test::run_tool(
        NCRUN_PATH,
        "--config " + kNextMoveMill + " --controller " + GetParam() + " '" + (folder / "long.nc").string() + "'",
        {.seconds = 30, .environment = {}, .keepErrors = false});
    killer.join();
    ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    EXPECT_TRUE(killed);
    EXPECT_NE(run.status, 124) << "the run ended by itself";
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Communications Error!"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Normal Program Stop"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Sending, NcrunCardDies, ::testing::Values("", "--trace"),
                         [](const auto& info) { return info.index == 0 ? "SendAhead" : "Traced"; });
#endif

}  // namespace

#endif
