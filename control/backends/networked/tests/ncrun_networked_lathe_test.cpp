// The sample networked lathe run end to end by `ncrun --controller`, its
// bridge reaching netctl's lathe (the turning controller with its turret) in
// the test's process over UDP: the turning broker runs the lathe's queue
// files, the turret indexes on the controller, threads are the controller's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "control/backends/networked/tests/broker_fixture.h"
#include "platform/profile/profile.h"
#include "platform/testing/run_command.h"
#include "platform/time/clock.h"
#include "platform/time/scaled_clock.h"

#if defined(NCRUN_PATH) && defined(SOURCE_DIR)

namespace networked_lathe_runs {
namespace {

namespace fs = std::filesystem;

using Result = platform::test::ToolRun;

const std::string kSource = SOURCE_DIR;
constexpr double kSpeed = 10;

std::string quoted(const std::string& path) { return "'" + path + "'"; }

Result ncrun(const std::string& args) {
    return platform::test::run_tool(NCRUN_PATH, args, {.seconds = 180, .environment = {}, .keepErrors = false});
}

// "LINE Z X" of every trace line: the lathe has two axes.
std::vector<std::string> lathe_positions(const std::string& trace) {
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string n, z, x;
        if (!(words >> n >> z >> x) || n.find_first_not_of("0123456789") != std::string::npos) continue;
        lines.push_back(n + " " + z + " " + x);
    }
    return lines;
}

class NetworkedLathe : public ::testing::Test {
protected:
    void SetUp() override {
        // The sanitizer trees build only the programs free of Qt, and the
        // lathe tool library server links Qt.
        if (!fs::exists(fs::path(NCRUN_PATH).parent_path() / "libTurnkit.so"))
            GTEST_SKIP() << "the lathe tool library server libTurnkit.so is not built in this tree";
        fastClock.emplace(kSpeed);
        useFastClock.emplace(*fastClock);
        networked::testing::use_private_settings(folder.path());
        ASSERT_TRUE(controller.Start(false));
        const fs::path model = folder.path() / "+NetLathe2";
        fs::copy(kSource + "/data/+NetLathe2", model, fs::copy_options::recursive);
        machine = model / "#NETL0001";
        const fs::path overrides = machine / "Machine.ini";
        platform::write_private_profile_string("SCConfig", "DeviceIP3", std::to_string(controller.a), overrides);
        platform::write_private_profile_string("SCConfig", "DeviceIP4", std::to_string(controller.b), overrides);
    }
    Result Run(const std::string& program) {
        return ncrun("--config " + quoted(machine.string()) + " --controller --speed " + std::to_string(kSpeed) +
                     " --trace " + quoted(program));
    }
    Result Verify(const std::string& program) {
        return ncrun("--config " + quoted(machine.string()) + " --trace " + quoted(program));
    }
    fs::path Program(const std::string& name, const std::string& text) {
        const fs::path path = folder.path() / name;
        std::ofstream(path) << text;
        return path;
    }

    // The clock outlives the controller, whose threads must not see it go back.
    std::optional<platform::ScaledClock> fastClock;
    std::optional<platform::ScopedClock> useFastClock;
    platform::test::TempFolder folder;
    networked::testing::LoopbackController controller;
    fs::path machine;
};

// The sample's demo, twice on the same start (the first run's end is the
// second's start), ends each time where its own verify run ends, through
// the controller's positions read back after every line.
TEST_F(NetworkedLathe, TheDemoRunsTwiceToTheVerifiedPositions) {
    const std::string demo = kSource + "/data/+NetLathe2/Samples/DEMO.NC";
    const Result verified = Verify(demo);
    ASSERT_EQ(verified.status, 0) << verified.out;
    for (int run = 1; run <= 2; ++run) {
        const Result networked = Run(demo);
        EXPECT_EQ(networked.status, 0) << "run " << run << "\n" << networked.out;
        EXPECT_NE(networked.out.find("Normal Program Stop"), std::string::npos) << networked.out;
        EXPECT_EQ(lathe_positions(networked.out), lathe_positions(verified.out)) << "run " << run;
    }
    EXPECT_TRUE(fs::is_empty(folder.path() / "run" / "mivo-queue")) << "every queue file is deleted";
}

// M6 T2 puts tool 2 in station 2, M6 T3 turns to station 3, M6 T-2 selects
// station 2 again and with it the tool kept there: the controller's turret
// follows each index and stands at station 2.
TEST_F(NetworkedLathe, AnM6IndexesTheControllersTurret) {
    const Result run = Run(Program("turret.nc", "G90 G20\nM6 T2\nG0 Z-0.5\nM6 T3\nM6 T-2\nG0 Z-0.25\nM30\n").string());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("spindle: station 2, tool 2\nNormal Program Stop"), std::string::npos) << run.out;
    EXPECT_EQ(controller.model.turret_station(), 2);

    // The turret has eight stations: T-9 names none.
    const Result beyond = Run(Program("beyond.nc", "G90 G20\nM6 T-9\nM30\n").string());
    EXPECT_EQ(beyond.status, 1) << beyond.out;
    EXPECT_NE(beyond.out.find("Error at line 2"), std::string::npos) << beyond.out;
    EXPECT_NE(beyond.out.find("Invalid 'T' Code"), std::string::npos) << beyond.out;
    EXPECT_EQ(controller.model.turret_station(), 2);
}

// A tool is indexed to its library station, not to its number: tool 5 kept
// in station 3 turns the turret to station 3 ("M6T0303").
TEST_F(NetworkedLathe, AToolIsIndexedToItsLibraryStation) {
    std::ofstream(machine / "Tools.INI", std::ios::app)
        << "\n[Tool05]\nType=1\nMatl=Carbide\nDesc=Second roughing\nStation=3\nRadius=0.0156\nAngle=80\n"
           "Orient=1\nOffsetZ=0\nOffsetX=0\n";
    const Result run = Run(Program("five.nc", "G90 G20\nM6 T5\nM30\n").string());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("spindle: station 3, tool 5\nNormal Program Stop"), std::string::npos) << run.out;
    EXPECT_EQ(controller.model.turret_station(), 3);
}

// The controller runs on past the "M6T" line while its turret turns: the
// run ends only once the turret stands at its station, and a turret that
// never gets there stops the run with the station it did not reach.
TEST_F(NetworkedLathe, TheRunWaitsForTheTurretToArrive) {
    const fs::path far = Program("far.nc", "G90 G20\nM6 T-8\nM30\n");
    const Result run = Run(far.string());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(controller.model.turret_station(), 8) << "seven stations on from the first";

    controller.model.jam_turret(true);
    const Result jammed = Run(Program("back.nc", "G90 G20\nM6 T-1\nM30\n").string());
    EXPECT_EQ(jammed.status, 1) << jammed.out;
    EXPECT_NE(jammed.out.find("the turret did not reach station 1"), std::string::npos) << jammed.out;
    EXPECT_EQ(controller.model.turret_station(), 8);
}

// The turret's station at start-up is the one the controller reports (it
// counts from 1), whatever tool the station table holds there.
TEST_F(NetworkedLathe, TheTurretStartsAtTheControllersStation) {
    controller.model.write_register(8, 6, 5);
    ASSERT_TRUE(platform::testing::eventually([&] { return controller.model.turret_station() == 5; }));
    const Result run = Run(Program("still.nc", "G90 G20\nG0 Z-0.1\nM30\n").string());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("spindle: station 5, tool 0\nNormal Program Stop"), std::string::npos) << run.out;
}

// A thread cycle goes to the controller as its own cycle and the run ends
// where the verify run's passes end; a missing Q stops the run with the
// interpreter's error before the controller gets a block.
TEST_F(NetworkedLathe, ThreadCyclesAreTheControllersAndAreCheckedFirst) {
    const std::string thread = kSource + "/control/tools/tests/golden/lathe_thread.nc";
    const Result run = Run(thread);
    const Result verified = Verify(thread);
    EXPECT_EQ(run.status, 0) << run.out;
    ASSERT_EQ(verified.status, 0) << verified.out;
    const auto ran = lathe_positions(run.out), expected = lathe_positions(verified.out);
    ASSERT_FALSE(ran.empty());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ran.back(), expected.back());

    const size_t blocksBefore = controller.model.accepted_blocks().size();
    const Result missing = Run(Program("no_q.nc", "G90 G20\nG78 Z-1 X-0.6 F10\nM30\n").string());
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_NE(missing.out.find("Error at line 2"), std::string::npos) << missing.out;
    EXPECT_EQ(controller.model.accepted_blocks().size(), blocksBefore) << "nothing reached the controller";
}

// A controller left in G-code system A reads the queue files' "G94" as the
// facing cycle and refuses the first motion block while running (1016, feed
// per revolution over its maximum of 0): the run ends with the controller's
// error and the refused line instead of waiting for that block for ever.
TEST_F(NetworkedLathe, ABlockTheControllerRefusesEndsTheRun) {
    controller.model.write_register(8, 35, 0);
    const Result run = Run(Program("one.nc", "G90 G20\nG0 Z-0.5\nM30\n").string());
    EXPECT_NE(run.status, 124) << "the run ended by itself";
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Internal error (1016): G0Z-12.7X0"), std::string::npos) << run.out;
}

// With SimulationBroker=1 the broker drives the simulated controller in
// ncrun's own process: the demo and turret indexes run to their end where the
// verify run ends, as they do on netctl.
TEST(NetworkedLatheSimulation, TheDemoAndTurretIndexesRunToTheirEnd) {
    if (!fs::exists(fs::path(NCRUN_PATH).parent_path() / "libTurnkit.so"))
        GTEST_SKIP() << "the lathe tool library server libTurnkit.so is not built in this tree";
    platform::test::TempFolder folder;
    networked::testing::use_private_settings(folder.path());
    fs::copy(kSource + "/data/+NetLathe2", folder.path() / "+NetLathe2", fs::copy_options::recursive);
    const fs::path machine = folder.path() / "+NetLathe2" / "#NETL0001";
    platform::write_private_profile_string("SCConfig", "SimulationBroker", "1", machine / "Machine.ini");
    const auto run = [&](const std::string& program, const std::string& mode) {
        return platform::test::run_tool(NCRUN_PATH,
                                        "--config " + quoted(machine.string()) + mode + " --trace " + quoted(program),
                                        {.seconds = 120, .environment = {}, .keepErrors = false});
    };
    const std::string demo = kSource + "/data/+NetLathe2/Samples/DEMO.NC";
    const Result verified = run(demo, "");
    ASSERT_EQ(verified.status, 0) << verified.out;
    const Result simulated = run(demo, " --controller --speed 10");
    EXPECT_EQ(simulated.status, 0) << simulated.out;
    EXPECT_NE(simulated.out.find("Normal Program Stop"), std::string::npos) << simulated.out;
    EXPECT_EQ(lathe_positions(simulated.out), lathe_positions(verified.out));

    const fs::path turret = folder.path() / "turret.nc";
    std::ofstream(turret) << "G90 G20\nM6 T2\nG0 Z-0.5\nM6 T-3\nG0 Z-0.25\nM30\n";
    const Result indexed = run(turret.string(), " --controller --speed 10");
    EXPECT_EQ(indexed.status, 0) << indexed.out;
    EXPECT_NE(indexed.out.find("spindle: station 3, tool 0\nNormal Program Stop"), std::string::npos) << indexed.out;
}

}  // namespace
}  // namespace networked_lathe_runs

#endif
