// A mill program through nolvexctl and the milling library to the networked
// controller (a three-axis mill image) with the serial board on a
// pseudo-terminal: the run, the tool length of the image's tool, the board
// served meanwhile, and the session's set-up and teardown as the controller
// records them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/run_command.h"
#include "Lib/Pontiro/wire.h"
#include "hwsim/ioboard/io_board.h"
#include "hwsim/netctl/mill_image.h"
#include "hwsim/netctl/net_controller.h"
#include "hwsim/netctl/testing/free_address.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kZDelta = 16;  // a block's Z move, 0.0001 units

struct Command {
    uint8_t kind;
    uint16_t group, number;
    uint32_t value;
};

Command command_of(const hwsim::ReceivedDatagram& d) {
    const uint8_t* p = d.bytes.data();
    return {p[pontiro::kPacketCommand], pontiro::get16(p + pontiro::kPacketGroup),
            pontiro::get16(p + pontiro::kPacketNumber), pontiro::get32(p + pontiro::kPacketValue)};
}

bool is_write(const Command& c, uint16_t group, uint16_t number, uint32_t value) {
    return c.kind == pontiro::kCommandWrite && c.group == group && c.number == number && c.value == value;
}

class MillRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(board.Start());
        board.SetInputs(0x0807'0605'0403'0201ULL);
        hwsim::load_three_axis_mill(model);
        controller = hwsim::testing::start_on_free_address(model, 4, 4);
        ASSERT_TRUE(controller) << "no free controller address 127.0.4.B";
        // The library reads [SerialPorts] beside its host program: the host is
        // a copy of nolvexctl in this test's folder.
        const fs::path bin = platform::program_library_folder();
        fs::create_directories(host());
        fs::copy_file(bin / "nolvexctl", host() / "nolvexctl");
        for (const char* library : {"libNolvex_M.so", "libPontiro.so"})
            fs::create_symlink(bin / library, host() / library);
        platform::write_private_profile_string("SerialPorts", "COM3", board.DevicePath(), host() / "Nolvex.ini");
        fs::create_directories(temp / "common");
        fs::create_directories(temp / "config");
    }
    fs::path host() const { return temp / "host"; }
    std::string run(const std::string& program) {
        const fs::path file = temp / "mill.nc";
        std::ofstream(file) << program;
        const std::string env = "MIVO_COMMON_DATA='" + (temp / "common").string() + "' XDG_CONFIG_HOME='" +
                                (temp / "config").string() + "' ";
        const std::string bin = platform::program_library_folder().string() + "/";
        const auto result = platform::test::run_command(
            env + "'" + bin + "pontiroctl' settings 127.0 127.0.0.1 >/dev/null 2>&1; " + env + "'" +
            (host() / "nolvexctl").string() + "' mill --bridge Pontiro.dll --address 4." +
            std::to_string(controller.b) + " --timeout 30 '" + file.string() + "' 2>&1");
        status = result.status;
        return result.output;
    }

    platform::test::TempFolder temp;
    hwsim::IoBoard board;
    hwsim::ControllerModel model;
    hwsim::testing::FreeController controller;
    int status = -1;  // nolvexctl's exit status of the last run
};

TEST_F(MillRun, StreamsWithTheImagesToolLengthAndServesTheBoard) {
    // Tool 1 of the image is 3.0 long: G43 H1 puts Z 3.0 higher, also again
    // after the machine-coordinate move, until G49.
    const std::string output = run("G90 G17\nG00 G43 Z2 H1\nG01 X1 Y2 F3000\nG53 G00 Z0\nG00 Z2\nG49 G00 Z2\nM30\n");
    // The executing line is sampled by polling, so a busy machine may skip a
    // line: the H numbers are looked for, the Z moves below are exact.
    for (const char* line : {"Nolvex_Open = 0", "run = 0", "state 3", "  H1  ", "  H0  ",
                             "ended X1.0000 Y2.0000 Z2.0000", "Nolvex_Close = 0"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    EXPECT_GT(board.RequestsTaken(), 10) << "the scan thread exchanged with the board throughout";
    EXPECT_EQ(output.find("ThreadSanitizer"), std::string::npos) << "a sanitizer build's report\n" << output;
    // The Z moves the controller took: in with G43, out for G53, in again
    // once machine coordinates are left, out with G49.
    std::vector<int32_t> z;
    for (const auto& block : model.accepted_blocks()) {
        const int32_t delta = static_cast<int32_t>(pontiro::get32(block.data() + kZDelta));
        if (delta != 0) z.push_back(delta);
    }
    EXPECT_EQ(z, (std::vector<int32_t>{50000, -50000, 50000, -30000}));
}

TEST_F(MillRun, AProgramTheSelectionCheckRefusesIsReportedAndNotRun) {
    // G43 without the axis word right after it: check code 146 on line 2.
    const std::string output = run("G00 X0 Y0 Z10\nG43 H1\nG00 Z5\nM30\n");
    EXPECT_NE(output.find("error 146 line 2: G43/G44指令后面缺少紧临的坐标轴指令，编辑修改。"), std::string::npos)
        << "the check's code, line and message in UTF-8\n"
        << output;
    EXPECT_EQ(output.find("run ="), std::string::npos) << output;
    EXPECT_NE(output.find("Nolvex_Finalize = 0"), std::string::npos) << output;
    EXPECT_EQ(status, 1);
}

TEST_F(MillRun, SetUpAndTeardownAsTheControllerRecordsThem) {
    const std::string output = run("G00 X1\nM30\n");
    ASSERT_NE(output.find("Nolvex_Finalize = 0"), std::string::npos) << output;
    std::vector<Command> commands;
    size_t lastCommand = 0;
    // Only the run's own client counts: another program on this machine may
    // send to the same address.
    const auto all = controller.peer->received();
    ASSERT_FALSE(all.empty());
    std::vector<hwsim::ReceivedDatagram> received;
    for (const auto& d : all)
        if (d.from == all.front().from) received.push_back(d);
    for (size_t i = 0; i < received.size(); ++i) {
        if (received[i].channel != hwsim::Channel::Command || received[i].bytes.size() < pontiro::kCommandPacketSize)
            continue;
        commands.push_back(command_of(received[i]));
        lastCommand = i;
    }
    ASSERT_FALSE(commands.empty());
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, pontiro::kCommandPing) << "the identity probe";
    EXPECT_EQ(commands[1].kind, pontiro::kCommandConnect);
    // The modal reset hands the mode slot to the controller.
    bool modeWritten = false;
    for (const Command& c : commands) modeWritten = modeWritten || is_write(c, 3, 25, 0);
    EXPECT_TRUE(modeWritten);
    // Teardown: the communication stops with 0/1 := 0, and after it nothing
    // reaches the controller.
    EXPECT_TRUE(is_write(commands.back(), 0, 1, 0)) << "last command " << int(commands.back().kind) << " "
                                                    << commands.back().group << "/" << commands.back().number;
    // A data datagram taken in the same wake-up as the stop was waiting beside
    // it, so it may have been sent before; one taken later was sent after.
    size_t sentAfter = 0;
    for (size_t i = lastCommand + 1; i < received.size(); ++i)
        sentAfter += received[i].wake != received[lastCommand].wake;
    EXPECT_EQ(sentAfter, 0u) << "datagrams after the stop";
}

}  // namespace
