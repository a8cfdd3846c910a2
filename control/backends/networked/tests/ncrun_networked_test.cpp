// NC programs run end to end by `ncrun --controller` on the sample networked
// mill, its bridge reaching netctl's mill in the test's process over UDP:
// the positions read back from the controller after each line are those the
// simulated mill reaches.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <optional>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/backends/networked/tests/broker_fixture.h"
#include "control/backends/tests/child_process.h"
#include "platform/profile/profile.h"
#include "platform/testing/eventually.h"
#include "platform/time/clock.h"
#include "platform/time/scaled_clock.h"
#include "platform/testing/run_command.h"

#if defined(NCRUN_PATH) && defined(SOURCE_DIR)

namespace {

namespace fs = std::filesystem;

using Result = platform::test::ToolRun;

Result ncrun(const std::string& args) {
    return platform::test::run_tool(NCRUN_PATH, args, {.seconds = 180, .environment = {}, .keepErrors = false});
}

const std::string kSource = SOURCE_DIR;

// How much faster than real time the runs that are not about timing pass:
// ncrun's clock and the controller's run at the same factor.
constexpr double kSpeed = 10;

std::string quoted(const std::string& path) { return "'" + path + "'"; }

void expect_same_trace(const std::string& controller, const std::string& simulated) {
    std::istringstream a(controller), b(simulated);
    std::string la, lb;
    int lines = 0;
    while (std::getline(b, lb)) {
        ASSERT_TRUE(std::getline(a, la)) << "controller trace ends before: " << lb;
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
    EXPECT_FALSE(std::getline(a, la)) << "controller trace goes on: " << la;
    EXPECT_GT(lines, 3);
}

// A sample networked machine copied into the test's folder, with its
// controller's address set to the one this test's controller listens on
// (the machine's own overrides).
class NetworkedMachine : public ::testing::Test {
protected:
    // `speed`: the run's time passes that many times faster than real time,
    // on the controller in this process and in ncrun alike.
    void UseMachine(const char* serial, double speed = 1) {
        if (speed != 1) {
            fastClock.emplace(speed);
            useFastClock.emplace(*fastClock);
            speedArgument = " --speed " + std::to_string(speed);
        }
        networked::testing::use_private_settings(folder.path());
        ASSERT_TRUE(controller.Start());
        const fs::path model = folder.path() / "+NetMill3";
        fs::copy(kSource + "/data/+NetMill3", model, fs::copy_options::recursive);
        machine = model / serial;
        const fs::path overrides = machine / "Machine.ini";
        platform::write_private_profile_string("SCConfig", "DeviceIP3", std::to_string(controller.a), overrides);
        platform::write_private_profile_string("SCConfig", "DeviceIP4", std::to_string(controller.b), overrides);
    }
    Result Run(const std::string& program) {
        return ncrun("--config " + quoted(machine.string()) + " --controller" + speedArgument + " --trace " +
                     quoted(program));
    }

    // The clock outlives the controller, whose threads must not see it go back.
    std::optional<platform::ScaledClock> fastClock;
    std::optional<platform::ScopedClock> useFastClock;
    std::string speedArgument;
    platform::test::TempFolder folder;
    networked::testing::LoopbackController controller;
    fs::path machine;
};

class NcrunOnNetworkedMill : public NetworkedMachine, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { UseMachine("#NET0001", kSpeed); }
};

TEST_P(NcrunOnNetworkedMill, ControllerReachesTheSimulatedMillsPositions) {
    const std::string program = kSource + "/" + GetParam();
    const Result networked = Run(program);
    const Result simulated =
        ncrun("--config " + quoted(kSource + "/data/+SimMill3/#SIM0001") + " --controller --trace " + quoted(program));
    EXPECT_EQ(networked.status, 0) << networked.out;
    ASSERT_EQ(simulated.status, 0) << simulated.out;
    EXPECT_NE(networked.out.find("Normal Program Stop"), std::string::npos) << networked.out;
    expect_same_trace(networked.out, simulated.out);
    EXPECT_TRUE(fs::is_empty(folder.path() / "run" / "mivo-queue")) << "every queue file is deleted";
}

std::string program_name(const ::testing::TestParamInfo<const char*>& info) {
    static const char* const names[] = {"SpindleMoves", "Demo", "Arcs"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Programs, NcrunOnNetworkedMill,
                         ::testing::Values("control/backends/networked/tests/programs/spindle_moves.nc",
                                           "data/+NetMill3/Samples/DEMO.NC",
                                           "control/backends/networked/tests/programs/arcs.nc"),
                         program_name);

// The model's soft-PLC program lies beside its machines, not in them: the
// run finds it there as the control program does and switches the PLC on
// (item 0/19 writes controller register 8/1).
TEST_F(NetworkedMachine, TheModelsPlcProgramIsFoundAndSwitchedOn) {
    UseMachine("#NET0001", kSpeed);
    ASSERT_FALSE(fs::exists(machine / "Zazi.plc"));
    const Result run = Run(kSource + "/data/+NetMill3/Samples/DEMO.NC");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(controller.model.read_register(8, 1), 1);
}

// The mill with the twelve-holder platter: each M6 turns the controller's
// platter to the old tool's holder and then to the new tool's, and the
// spindle ends each change above the platter.
TEST_F(NetworkedMachine, AnM6TurnsTheControllersPlatterToTheNewToolsHolder) {
    UseMachine("#NET0002", kSpeed);
    const Result run = Run(kSource + "/control/backends/networked/tests/programs/platter_m6.nc");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("2 1.0000 -1.0000 -0.5000\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Stations: 1=T1 2=T2 3=T3 4=T0 5=T0 6=T0 7=T0 8=T0 9=T0 10=T0 11=T0 12=T0; "
                           "spindle: station 3, tool 3\nNormal Program Stop"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(controller.model.platter_holder(), 2);
}

// A reference return of Z (C4): the controller homes Z over time (watched on
// the controller while the run goes on), and the run waits for it: the
// position read after the G28 line is the home switch's.
TEST_F(NetworkedMachine, AReferenceReturnWaitsForTheControllersHoming) {
    // Half the others' speed and a sample every millisecond: a busy machine
    // still sees Z on its way up, which at full speed passes in a few samples.
    UseMachine("#NET0001", kSpeed / 2);
    std::atomic<bool> running{true};
    std::vector<int32_t> z;
    std::vector<bool> zHomed;
    std::thread watch([&] {
        while (running) {
            // Homed read before and after the position: a sample taken
            // while the state changed is left out.
            const bool before = controller.model.homed_axes() & 0x4;
            const int32_t at = controller.model.positions()[2];
            if (before != static_cast<bool>(controller.model.homed_axes() & 0x4)) continue;
            zHomed.push_back(before);
            z.push_back(at);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const Result run = Run(kSource + "/control/backends/networked/tests/programs/home_z.nc");
    running = false;
    watch.join();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("4 1.0000 -1.0000 -0.2000\n5 1.0000 -1.0000 0.0000\n6 0.5000 -0.5000 0.0000\n"),
              std::string::npos)
        << run.out;
    const auto lowest = std::min_element(z.begin(), z.end());
    ASSERT_NE(lowest, z.end());
    ASSERT_LT(*lowest, 0);
    long onTheWayUp = 0;
    for (auto at = lowest; at != z.end(); ++at) {
        if (*at <= *lowest || *at >= 0) continue;
        ++onTheWayUp;
        EXPECT_FALSE(zHomed[static_cast<size_t>(at - z.begin())]) << "Z reads homed at " << *at;
    }
    EXPECT_GT(onTheWayUp, 5) << "Z did not home over time";
    EXPECT_TRUE(controller.model.homed_axes() & 0x4);
}

// The spindle load input (the sample's raw input 4) comes on during a
// slow cut and stays on: five seconds later the run stops with the overload
// text, and the controller's motion stops short of the cut's end.
TEST_F(NetworkedMachine, ASpindleOverloadForFiveSecondsStopsTheRun) {
    UseMachine("#NET0001");
    std::atomic<bool> done{false};
    Result run;
    std::thread ncrunThread([&] {
        run = Run(kSource + "/control/backends/networked/tests/programs/slow_cut.nc");
        done = true;
    });
    const bool cutting = platform::testing::eventually([&] { return done || controller.model.positions()[0] > 0; },
                                                       std::chrono::seconds(60));
    controller.model.set_input(4, true);
    ncrunThread.join();
    ASSERT_TRUE(cutting);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Spindle operated in Overload Range for too long."), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Normal Program Stop"), std::string::npos) << run.out;
    const int32_t stoppedAt = controller.model.positions()[0];
    EXPECT_GT(stoppedAt, 0);
    constexpr int32_t kOneInch = 254000;  // the controller counts tenths of a micrometre
    EXPECT_LT(stoppedAt, kOneInch / 2) << "the cut to X1 was stopped";
    EXPECT_EQ(controller.model.queued_blocks(), 0u);
}

// Simulation mode (SimulationBroker=1): the broker's bridge is the simulated
// controller in process, so no controller answers on the network and the
// programs still run to the simulated mill's positions, homing included.
TEST(NetworkedSimulation, ProgramsRunWithoutANetworkedController) {
    platform::test::TempFolder folder;
    networked::testing::use_private_settings(folder.path());
    const fs::path machine = folder.path() / "+NetMill3" / "#NET0001";
    fs::copy(kSource + "/data/+NetMill3", folder.path() / "+NetMill3", fs::copy_options::recursive);
    platform::write_private_profile_string("SCConfig", "SimulationBroker", "1", machine / "Machine.ini");
    for (const char* program : {"control/backends/networked/tests/programs/home_z.nc",
                                "control/backends/networked/tests/programs/home_all.nc",
                                "control/backends/networked/tests/programs/arcs.nc"}) {
        const std::string path = quoted(kSource + "/" + program);
        const Result run = ncrun("--config " + quoted(machine.string()) + " --controller --speed " +
                                 std::to_string(kSpeed) + " --trace " + path);
        const Result simulated =
            ncrun("--config " + quoted(kSource + "/data/+SimMill3/#SIM0001") + " --controller --trace " + path);
        EXPECT_EQ(run.status, 0) << program << "\n" << run.out;
        ASSERT_EQ(simulated.status, 0) << simulated.out;
        expect_same_trace(run.out, simulated.out);
    }
    EXPECT_TRUE(fs::is_empty(folder.path() / "run" / "mivo-queue")) << "every queue file is deleted";
}

#ifdef NETCTL_PATH
// The controller program dies in the middle of a run (killed, as a crash or
// a pulled cable would end it): the run ends with the communications error
// once the bridge gives the link up, not with a normal stop.
TEST_F(NetworkedMachine, ARunEndsWithTheCommunicationsErrorWhenTheControllerDies) {
    UseMachine("#NET0001");
    // The address the test's controller found free is handed to netctl.
    controller.peer->stop();
    backends::testing::ChildProcess netctl(
        NETCTL_PATH,
        {"--mill", "--address", "127.0." + std::to_string(controller.a) + "." + std::to_string(controller.b)});
    ASSERT_TRUE(netctl.Started());
    // Bound once the system lists a socket on its address (binding one to
    // find out could take the address from netctl while it starts).
    char address[16];
    std::snprintf(address, sizeof(address), " %02X%02X007F:", controller.b, controller.a);
    ASSERT_TRUE(platform::testing::eventually([&] {
        std::ifstream sockets("/proc/net/udp");
        for (std::string line; std::getline(sockets, line);)
            if (line.find(address) != std::string::npos) return true;
        return false;
    })) << "netctl never bound its address";
    const fs::path queueFiles = folder.path() / "run" / "mivo-queue";
    std::atomic<bool> done{false}, killed{false};
    std::thread killer([&] {
        // Once the run streams its first queue file, half a second into it.
        const bool streaming = platform::testing::eventually(
            [&] { return done || (fs::exists(queueFiles) && !fs::is_empty(queueFiles)); }, std::chrono::seconds(30));
        if (streaming && !done) platform::sleep_ms(500);
        netctl.Kill();
        killed = true;
    });
    const fs::path program = folder.path() / "long.nc";
    std::ofstream(program) << "G90 G20\nG1 X2 F20\nG1 X0\nG1 X2\nM2\n";
    // A generous bound: the bridge gives the link up within a few seconds.
    const Result run = platform::test::run_tool(
        NCRUN_PATH, "--config " + quoted(machine.string()) + " --controller " + quoted(program.string()),
        {.seconds = 30, .environment = {}, .keepErrors = false});
    done = true;
    killer.join();
    EXPECT_TRUE(killed);
    EXPECT_NE(run.status, 124) << "the run ended by itself";
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Communications Error!"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Normal Program Stop"), std::string::npos) << run.out;
}
#endif

}  // namespace

#endif
