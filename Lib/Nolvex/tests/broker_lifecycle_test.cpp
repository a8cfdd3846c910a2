// The broker loaded as a host loads it, through its exports, against the
// simulation bridge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <dlfcn.h>

#include <cerrno>

#include "Lib/Nolvex/host/exports_binding.h"
#include "Lib/Nolvex/tests/loopback_controls.h"
#include "platform/testing/run_command.h"
#include "Lib/Nolvex/turning/interp_records.h"
#include "hwsim/netctl/testing/free_address.h"
#include "platform/files/tests/test_folder.h"

namespace nolvex {
namespace {

using testing::LoopbackControls;

class BrokerExportsTest : public ::testing::Test {
protected:
    void TearDown() override { e.finalize(); }

    platform::DynamicLibrary library = platform::DynamicLibrary::load("Nolvex_T.dll");
    NolvexExports e = bind_nolvex_exports(library);
};

TEST_F(BrokerExportsTest, VersionAndDeviceCounts) {
    EXPECT_EQ(e.version(), 806);
    struct Case {
        int32_t cls, kind, count;
    };
    const Case cases[] = {{3, 5, 256}, {4, 11, 0}, {9, 200, 1000}, {7, 1, 0},    {5, 0, 0},  {0, 0, 1},
                          {2, 0, 6},   {3, 1, 3},  {3, 7, 0},      {4, 10, 256}, {6, 0, 32}, {0x103, 0, 128}};
    for (const Case& c : cases) EXPECT_EQ(e.deviceCount(c.cls, c.kind), c.count) << c.cls << "," << c.kind;
}

TEST_F(BrokerExportsTest, StatusesOfTheLifecycle) {
    LoopbackControls loopback;
    EXPECT_EQ(e.request(0, 3, 8, 0, 0, nullptr), 1) << "no image before the first initialisation";
    EXPECT_EQ(e.initialize("Nowhere.dll"), 8);
    EXPECT_EQ(e.initialize(nullptr), 8);
    EXPECT_EQ(e.initializeWithHandle(nullptr), 8);
    ASSERT_EQ(e.initialize("Pontiro_Emluator.dll"), 0);
    EXPECT_EQ(e.reset(0, 1), 0);

    loopback.go_silent(true);
    EXPECT_EQ(e.reset(0, 1), 7);
    loopback.go_silent(false);
    loopback.refuse_sockets(EADDRINUSE);
    EXPECT_EQ(e.reset(0, 1), 9);
    loopback.refuse_sockets(0);
    EXPECT_EQ(e.reset(0, 1), 0);
}

// The bridge keeps the connected flag's address from its first open for as
// long as it stays loaded (here the test holds it too).
TEST_F(BrokerExportsTest, AFinalizedAndReinitialisedBrokerStillSeesTheConnectedFlag) {
    LoopbackControls loopback;
    ASSERT_EQ(e.initialize("Pontiro_Emluator.dll"), 0);
    EXPECT_EQ(e.reset(0, 1), 0);
    EXPECT_EQ(e.finalize(), 0);
    ASSERT_EQ(e.initialize("Pontiro_Emluator.dll"), 0);
    EXPECT_EQ(e.reset(0, 1), 0);
    int32_t value = 0;
    EXPECT_EQ(e.request(1, 255, 8, 0, 99, &value), 0);
    EXPECT_EQ(value, 3);
}

TEST_F(BrokerExportsTest, ResetSetsTheAddressBytesOpensAndConnects) {
    LoopbackControls loopback;
    ASSERT_EQ(e.initialize("Pontiro_Emluator.dll"), 0);
    loopback.record();
    EXPECT_EQ(e.reset(0x1203, 0x4405), 0);
    const std::vector<testing::Access> expected = {{'W', 0, 0xFFFD, 3, true}, {'W', 0, 0xFFFE, 5, true}};
    EXPECT_EQ(loopback.traffic(), expected);
    int32_t value = 0;
    EXPECT_EQ(e.request(1, 255, 0, 0xFF, 0xFE, &value), 0);
    EXPECT_EQ(value, 5);
}

TEST_F(BrokerExportsTest, TheLoadStepStartsTheInterpreterOnTheChannel) {
    LoopbackControls loopback;
    ASSERT_EQ(e.initialize("Pontiro_Emluator.dll"), 0);
    EXPECT_EQ(e.reset(0, 1), 0);
    EXPECT_EQ(e.open(nullptr), 0);
    EXPECT_EQ(e.loaded(), 0);
    auto reset = library.symbol<void (*)(int32_t, int32_t)>("DoExecute_NCChannel_Reset");
    auto query = library.symbol<turning::OutputBuffer* (*)(int32_t, int32_t)>("DoQuery_NCChannel_GCodeBuffer");
    reset(0, 0);
    const turning::OutputBuffer* buffer = query(0, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->recordCount, 0);
    int32_t code = 0;
    EXPECT_EQ(e.request(1, 7, 0, 0, 0, &code), 0);
    EXPECT_EQ(code, 1001) << "no program path: the file cannot be opened";
}

TEST_F(BrokerExportsTest, ProceduresBehindAnUnderscoreAreBound) {
    LoopbackControls loopback("Pontiro_EmluatorUnderscored.dll");
    ASSERT_EQ(e.initialize("Pontiro_EmluatorUnderscored.dll"), 0);
    EXPECT_EQ(e.reset(0, 1), 0);
    loopback.set_register(4, 603, 77);
    EXPECT_EQ(e.request(0, 12, 0, 0, 6, nullptr), 0);
    int32_t value = 0;
    EXPECT_EQ(e.request(1, 12, 0, 0, 6, &value), 0);
    EXPECT_EQ(value, 77);

    const auto path = platform::program_library_folder() / "libPontiro_EmluatorUnderscored.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    ASSERT_NE(handle, nullptr);
    void* address = nullptr;
    EXPECT_EQ(e.loadProc(handle, "Pontiro_Proc4", &address), 1);
    EXPECT_EQ(address, dlsym(handle, "_Pontiro_Proc4"));
    EXPECT_EQ(e.loadProc(handle, "Pontiro_Proc99", &address), 0);
    EXPECT_EQ(address, nullptr);
    dlclose(handle);
}

TEST_F(BrokerExportsTest, InitializeWithTheHostsHandleOpensTheSockets) {
    LoopbackControls loopback;
    const auto path = platform::program_library_folder() / "libPontiro_Emluator.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    ASSERT_NE(handle, nullptr);
    loopback.record();
    ASSERT_EQ(e.initializeWithHandle(handle), 0);
    int32_t value = 0;
    EXPECT_EQ(e.request(1, 255, 8, 0, 99, &value), 0);
    EXPECT_EQ(value, 3);
    e.finalize();
    dlclose(handle);
}

TEST_F(BrokerExportsTest, AMissingProcedureFailsLikeALostExchange) {
    LoopbackControls loopback("Pontiro_EmluatorNoRead.dll");
    ASSERT_EQ(e.initialize("Pontiro_EmluatorNoRead.dll"), 0);
    EXPECT_EQ(e.reset(0, 1), 0);
    int32_t value = 1234;
    EXPECT_EQ(e.request(1, 255, 8, 0, 32, &value), 7) << "a failed read with the link flagged down";
    EXPECT_EQ(value, 1234);
    EXPECT_EQ(e.request(0, 12, 0, 0, 6, nullptr), 7);
    EXPECT_EQ(e.open(nullptr), 0) << "the set-up runs to its end without the read";
    value = 5;
    EXPECT_EQ(e.request(2, 255, 8, 0, 40, &value), 0) << "writes still reach the controller";
    EXPECT_EQ(loopback.get_register(8, 40), 5);
    e.close();
}

}  // namespace
}  // namespace nolvex

namespace nolvex {
namespace {

TEST(NolvexctlTest, RunsTheHostsOrderAndServesItems) {
    const std::string tool = (platform::program_library_folder() / "nolvexctl").string();
    const std::string output = platform::test::run_output(
        "'" + tool +
        "' write 4/3/1/0:u8=1 read 4/8/1/0:u8 read 255/8/0/32:i32 write 9/1/0/5:f64=2.5 read 9/1/0/5:f64 "
        "query 12/0/0/5 execute 5/8 read 7/4:text write 1/61:i32=5 poll 2 2>&1");
    for (const char* line :
         {"version 806", "Nolvex_Initialize(\"Pontiro_Emluator.dll\") = 0", "Nolvex_Reset(0, 1) = 0", "Nolvex_Open = 0",
          "Nolvex_Loaded = 0", "register 8/32 (open counter): status 0, value 1",
          "register 3/24 (firmware era): status 0, value 540000000", "read 4/8/1/0:u8 -> status 0, value 8",
          "read 255/8/0/32:i32 -> status 0, value 1", "read 9/1/0/5:f64 -> status 0, value 2.5",
          "query 12/0/0/5 -> status 6", "execute 5/8 -> status 0", "read 7/4:text -> status 0, value \"\"",
          "write 1/61:i32=5 -> status 0", "notify 1/61/0/0", "poll -> 0", "Nolvex_Finalize = 0"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    EXPECT_NE(platform::test::run_output("'" + tool + "' encode 30000000 600").find("100"), std::string::npos);
    EXPECT_NE(platform::test::run_output("'" + tool + "' --bridge Nowhere.dll")
                  .find("Nolvex_Initialize(\"Nowhere.dll\") = 8"),
              std::string::npos);
}

// A mistyped operation, option or number is refused with the usage before
// anything runs, whichever command it was given to; numbers written whole
// are still taken.
TEST(NolvexctlTest, RefusesMistypedOperationsAndNumbersBeforeAnythingRuns) {
    platform::test::TempFolder temp;
    const std::string program = platform::test::shell_quoted((temp / "p.nc").string());
    std::ofstream(temp / "p.nc") << "G0 X1 Z1\nM30\n";
    const std::string tool = (platform::program_library_folder() / "nolvexctl").string();
    const std::string cases[] = {
        "frob 1/2",
        "read 255/8/0/32:bogus",
        "write 255/3/0/101:i32=abc",
        "write 4/3/1/0:u8=256",
        "write 9/1/0/5:f64=2.5x",
        "write 1/61:i32",
        "read 1/61:i32=5",
        "read 1/2/3/4/5",
        "poll x",
        "--address 0.99x read 1/61:i32",
        "encode 30000000 abc",
        "run --timeout abc " + program,
        "run --max-feed fast " + program,
        "mill --length 1=abc " + program,
        "decode --gsystem 9 " + program,
        "decode --tool 1:0.5:3x " + program,
        "check --gsystem x " + program,
        "check --time-limit 5s " + program,
        "board /dev/null zz",
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        const auto run =
            platform::test::run_tool(tool, arguments, {.seconds = 60, .environment = {}, .keepErrors = true});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "") << "nothing ran";
        EXPECT_NE(run.err.find("usage: nolvexctl"), std::string::npos) << run.err;
    }
    const auto taken = platform::test::run_tool(tool, "write 255/3/0/101:i32=0xFFFFFFFF read 255/3/0/101:i32 poll 1");
    EXPECT_EQ(taken.status, 0);
    for (const char* line : {"read 255/3/0/101:i32 -> status 0, value -1\n", "poll -> 0\n"})
        EXPECT_NE(taken.out.find(line), std::string::npos) << line << "\n" << taken.out;
}

// A text read prints the item's text. An item of another type (a register,
// a position, an item that gives nothing) holds no text's address: it is
// reported as no text, the session still ends in order, with status 1.
TEST(NolvexctlTest, ReadsATextOnlyFromAnItemThatHoldsOne) {
    platform::test::TempFolder temp;
    const std::string program = (temp / "p.nc").string();
    std::ofstream(program) << "G0 X1 Z1\nM30\n";
    const std::string tool = (platform::program_library_folder() / "nolvexctl").string();
    const auto run =
        platform::test::run_tool(tool,
                                 "write 1/52:text=" + platform::test::shell_quoted(program) +
                                     " read 1/52:text read 255/8/0/32:text read 2/8/0/1:text read 5/1:text",
                                 {.seconds = 60, .environment = {}, .keepErrors = true});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string lines[] = {"read 1/52:text -> status 0, value \"" + program + "\"\n",
                                 "read 255/8/0/32:text -> status 0, not a text item\n",
                                 "read 2/8/0/1:text -> status 0, not a text item\n",
                                 "read 5/1:text -> status 0, not a text item\n", "Nolvex_Finalize = 0\n"};
    for (const std::string& line : lines) EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
}

TEST(NolvexctlTest, RunStreamsAProgramToTheSimulatedController) {
    platform::test::TempFolder temp;
    const std::filesystem::path program = temp / "nolvexctl_run.nc";
    // The host sees a state only when a poll finds it: moves of a few tenths
    // of a second keep the running state and the last line in sight of a
    // loaded machine's polls.
    // The simulated lathe is in G-code system B, as the host's queue files
    // expect: G94 is feed per minute.
    std::ofstream(program) << "G94 G1 X2 Z-1 F300\nM03\nM08\nG1 X4\nM30\n";
    const std::string tool = (platform::program_library_folder() / "nolvexctl").string();
    const std::string output = platform::test::run_output("'" + tool + "' run '" + program.string() + "' 2>&1");
    for (const char* line : {"selected = 0", "run = 0", "state 3", "line 1", "request M3 served", "request M8 served",
                             "line 4", "state 4", "parts 1", "request M30 served", "ended X4.0000 Z-1.0000"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
}

// The check's and the interpreter's messages are stored as GBK; the run
// shows them in UTF-8 with their code and line and fails.
TEST(NolvexctlTest, RunReportsTheChecksAndTheInterpretersErrorsReadably) {
    struct Case {
        const char* name;
        const char* program;
        const char* expected;
    };
    const Case cases[] = {
        {"refused by the selection check", "G0 X0 Z0\nG1 X10 F0.1 L5\nM30\n",
         "error 150 line 2: 非子程序调用段非法指定L指令，删除修改。"},
        {"stopped by the interpreter", "G0 X0 Z0\nG1 X10 F0.1\nG2 W20 R5\nM30\n",
         "error 1009 line 3: 译码错误09: 圆弧半径值设定不正确或终点偏差超出容许范围。"},
    };
    platform::test::TempFolder temp;
    const std::string tool = (platform::program_library_folder() / "nolvexctl").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path program = temp / "faulty.nc";
        std::ofstream(program) << c.program;
        const auto run = platform::test::run_command("'" + tool + "' run --timeout 30 '" + program.string() + "' 2>&1");
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
        EXPECT_EQ(run.status, 1);
    }
}

// A program line over 255 characters, read in two parts, would move to
// X1.2345 Z-0.0088 and then to Z-2. Every command that reads programs
// refuses it at its own line, and nothing after it moves.
TEST(NolvexctlTest, EveryCommandRefusesALineOverTheLimitAtItsLine) {
    platform::test::TempFolder temp;
    const std::string words = "G1 X1.2345 Z-0.0088";
    const std::string program = (temp / "long.nc").string();
    std::ofstream(program) << "G0 X0 Z0\nG1 X1 F100\n"
                           << words << std::string(259 - words.size() - 3, ' ') << "Z-2\nG1 X3\nM30\n";
    const std::string tool = (platform::program_library_folder() / "nolvexctl").string();
    // The broker keeps its files in the user's data folder: this test's own.
    const std::string env = "XDG_DATA_HOME=" + platform::test::shell_quoted((temp / "data").string()) + " ";
    struct Case {
        const char* command;
        const char* reported;
    };
    const Case cases[] = {
        {"check", "code 11 line 3 "},
        {"decode", "error 1002 line 3 "},
        {"run --timeout 30", "error 11 line 3:"},
        {"mill --timeout 30", "error 11 line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const auto run = platform::test::run_command(env + platform::test::shell_quoted(tool) + " " + c.command + " " +
                                                     platform::test::shell_quoted(program) + " 2>&1");
        EXPECT_NE(run.output.find(c.reported), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Z-2"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("X3"), std::string::npos) << run.output;
        EXPECT_EQ(run.status, 1) << run.output;
    }
}

// A folder named as the program opens like a file but reads as empty: every
// command refuses it exactly as it refuses a program file that is missing.
TEST(NolvexctlTest, EveryCommandRefusesAFolderLikeAMissingProgram) {
    platform::test::TempFolder temp;
    std::filesystem::create_directories(temp / "folder" / "prog.nc");
    std::filesystem::create_directories(temp / "missing");
    const std::string tool = platform::test::shell_quoted((platform::program_library_folder() / "nolvexctl").string());
    // The broker keeps its files in the user's data folder: this test's own.
    const std::string env = "XDG_DATA_HOME=" + platform::test::shell_quoted((temp / "data").string()) + " ";
    const auto run_in = [&](const char* place, const char* command) {
        return platform::test::run_command("cd " + platform::test::shell_quoted((temp / place).string()) + " && " +
                                           env + "timeout 60 " + tool + " " + command + " prog.nc 2>&1");
    };
    struct Case {
        const char* command;
        const char* reported;
    };
    const Case cases[] = {
        {"check", "code 1 line 0 "},
        {"decode", "cause: check code 1 line 0 "},
        {"run --timeout 30", "selected = 4099"},
        {"mill --timeout 30", "selected = 4099"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const auto folder = run_in("folder", c.command);
        const auto missing = run_in("missing", c.command);
        EXPECT_NE(missing.output.find(c.reported), std::string::npos) << missing.output;
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(folder.output, missing.output);
        EXPECT_EQ(folder.status, missing.status);
    }
}

// An endless loop keeps the interpreter in one query for ever: decode
// refuses it with the run's check and its time limit (270), while a loop
// that ends is decoded pass by pass.
TEST(NolvexctlTest, DecodeEndsAnEndlessLoopAtTheRunsTimeLimit) {
    platform::test::TempFolder temp;
    const std::string tool = platform::test::shell_quoted((platform::program_library_folder() / "nolvexctl").string());
    const auto decode = [&](const char* options, const char* text) {
        const std::string program = (temp / "loop.nc").string();
        std::ofstream(program) << text;
        // The shell's bound only keeps a failing test from hanging CI.
        return platform::test::run_command("timeout 60 " + tool + " decode " + options + " " +
                                           platform::test::shell_quoted(program) + " 2>&1");
    };
    for (const char* options : {"", "--time-limit 200"}) {
        SCOPED_TRACE(options);
        const auto endless = decode(options, "G0 X0 Z0\nWHILE [1 EQ 1] DO1\nEND1\nM30\n");
        EXPECT_EQ(endless.status, 1);
        EXPECT_NE(endless.output.find("error 270 line 3"), std::string::npos) << endless.output;
    }
    const auto ending = decode("", "#1=1\nWHILE [#1 LE 3] DO1\nG1 X#1 F1\n#1=#1+1\nEND1\nM30\n");
    EXPECT_EQ(ending.status, 0) << ending.output;
    for (const char* move : {"X 1.0000", "X 2.0000", "X 3.0000"})
        EXPECT_NE(ending.output.find(move), std::string::npos) << move << "\n" << ending.output;
}

// The same run over UDP to the networked controller's stand-in (netctl's
// controller, in this process on a free address), with the bridge's
// settings in a folder of the test's own.
TEST(NolvexctlTest, RunStreamsAProgramOverUdpToNetctl) {
    platform::test::TempFolder temp;
    const std::filesystem::path folder = temp.path();
    std::filesystem::create_directories(folder / "common");
    std::filesystem::create_directories(folder / "config");
    hwsim::ControllerModel model;
    const hwsim::testing::FreeController controller = hwsim::testing::start_on_free_address(model, 4, 4);
    ASSERT_TRUE(controller) << "no free controller address 127.0.4.B";
    const std::filesystem::path program = folder / "udp.nc";
    std::ofstream(program) << "G98 G1 X2 Z-1 F300\nM03\nM30\n";  // running long enough to be seen
    const std::string bin = platform::program_library_folder().string() + "/";
    const std::string env = "MIVO_COMMON_DATA='" + (folder / "common").string() + "' XDG_CONFIG_HOME='" +
                            (folder / "config").string() + "' ";
    const std::string output =
        platform::test::run_output(env + "'" + bin + "pontiroctl' settings 127.0 127.0.0.1 >/dev/null 2>&1; " + env +
                                   "'" + bin + "nolvexctl' run --bridge Pontiro.dll --address 4." +
                                   std::to_string(controller.b) + " --timeout 30 '" + program.string() + "' 2>&1");
    for (const char* line : {"Nolvex_Open = 0", "run = 0", "state 3", "request M3 served", "parts 1",
                             "request M30 served", "ended X2.0000 Z-1.0000"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
}

// Where no controller answers the reset, the session ends there with a
// message and status 1, for the operations, a run and a mill run alike:
// each step after it would wait out its time on every register it reads.
TEST(NolvexctlTest, ASessionEndsWhereNoControllerAnswersTheReset) {
    platform::test::TempFolder temp;
    const std::filesystem::path folder = temp.path();
    std::filesystem::create_directories(folder / "common");
    std::filesystem::create_directories(folder / "config");
    std::string address;
    {
        hwsim::ControllerModel model;
        const hwsim::testing::FreeController controller = hwsim::testing::start_on_free_address(model, 4, 4);
        ASSERT_TRUE(controller) << "no free controller address 127.0.4.B";
        address = "4." + std::to_string(controller.b);
    }  // the controller is gone again: nothing answers there
    const std::string program = platform::test::shell_quoted((folder / "p.nc").string());
    std::ofstream(folder / "p.nc") << "G98 G1 X2 Z-1 F300\nM30\n";
    const std::string bin = platform::program_library_folder().string() + "/";
    const std::string env = "MIVO_COMMON_DATA=" + platform::test::shell_quoted((folder / "common").string()) +
                            " XDG_CONFIG_HOME=" + platform::test::shell_quoted((folder / "config").string()) +
                            " XDG_DATA_HOME=" + platform::test::shell_quoted((folder / "data").string());
    ASSERT_EQ(platform::test::run_command(env + " '" + bin + "pontiroctl' settings 127.0 127.0.0.1 2>&1").status, 0);
    const std::string session = "--bridge Pontiro.dll --address " + address;
    for (const std::string& arguments : {"run " + session + " --timeout 30 " + program,
                                         "mill " + session + " --timeout 30 " + program, session + " read 1/61:i32"}) {
        SCOPED_TRACE(arguments);
        const auto run = platform::test::run_tool(bin + "nolvexctl", arguments,
                                                  {.seconds = 60, .environment = env, .keepErrors = true});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_NE(run.err.find("the controller at address " + address + " cannot be reached"), std::string::npos)
            << run.err;
        EXPECT_EQ(run.out.find("Nolvex_Open"), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace nolvex
