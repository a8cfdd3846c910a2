// turretboard run as a user runs it: its options, and the fixed name it
// links to its pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/files/tests/test_folder.h"
#include "platform/testing/run_command.h"

#if defined(TURRETBOARD_PATH)

namespace turretboard_tool {
namespace {

namespace fs = std::filesystem;
using platform::test::shell_quoted;

// The board ends as soon as it finds stdin closed.
platform::test::ToolRun run_board(const std::string& arguments) {
    return platform::test::run_tool(TURRETBOARD_PATH, arguments + " </dev/null",
                                    {.seconds = 20, .environment = {}, .keepErrors = true});
}

std::string link_target(const fs::path& link) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(link, ec);
    return ec ? std::string() : target.string();
}

// A board that serves until the test closes its stdin.
class ServingBoard {
public:
    ServingBoard(const fs::path& link, const fs::path& output)
        : output_(output),
          pipe_(::popen(("exec " + shell_quoted(TURRETBOARD_PATH) + " --link " + shell_quoted(link.string()) + " >" +
                         shell_quoted(output.string()) + " 2>" + shell_quoted(output.string() + ".err"))
                            .c_str(),
                        "w")) {}
    ~ServingBoard() { stop(); }
    ServingBoard(const ServingBoard&) = delete;
    ServingBoard& operator=(const ServingBoard&) = delete;

    // The device the board printed once its link was made; empty when it
    // printed none in time.
    std::string device() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = output();
            if (const size_t end = text.find('\n'); text.rfind("/dev/", 0) == 0 && end != std::string::npos)
                return text.substr(0, end);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }
    std::string output() const { return platform::test::read_bytes(output_); }
    std::string errors() const { return platform::test::read_bytes(output_.string() + ".err"); }
    void stop() {
        if (pipe_) ::pclose(pipe_);
        pipe_ = nullptr;
    }

private:
    fs::path output_;
    FILE* pipe_;
};

TEST(TurretboardOptions, RefusesWhatItDoesNotUnderstandBeforeStarting) {
    for (const char* arguments : {"foo", "--move-ms", "--link", "--firmware zz", "--firmware 10000",
                                  "--config-word 12g", "--move-ms -5", "--move-ms 10 foo bar"}) {
        SCOPED_TRACE(arguments);
        const auto run = run_board(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "") << "no board was started";
        EXPECT_NE(run.err.find("usage: turretboard"), std::string::npos) << run.err;
    }
    const auto help = run_board("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: turretboard", 0), 0u) << help.out;
    const auto good = run_board("--firmware 0x1208 --config-word 3 --move-ms 10");
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out.rfind("/dev/", 0), 0u) << good.out;
}

// Only a link is ever replaced; a file or folder at the name is kept.
TEST(TurretboardLink, LeavesAnythingButALinkAlone) {
    platform::test::TempFolder temp;
    platform::test::write_bytes(temp / "keep.txt", "data\n");
    fs::create_directory(temp / "folder");
    for (const char* name : {"keep.txt", "folder"}) {
        SCOPED_TRACE(name);
        const auto run = run_board("--link " + shell_quoted((temp / name).string()));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("is not a link"), std::string::npos) << run.err;
    }
    EXPECT_EQ(platform::test::read_bytes(temp / "keep.txt"), "data\n");
    EXPECT_TRUE(fs::is_directory(temp / "folder"));
}

// A link left behind by a board that is gone is taken over, and the board
// removes its own link when it ends.
TEST(TurretboardLink, ReplacesAStaleLinkAndRemovesItsOwn) {
    platform::test::TempFolder temp;
    const fs::path link = temp / "turret";
    fs::create_symlink(temp / "gone", link);
    const auto run = run_board("--link " + shell_quoted(link.string()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("/dev/", 0), 0u) << run.out;
    EXPECT_FALSE(fs::is_symlink(link)) << link_target(link);
}

// A second board on the same name takes it over and says so; the first,
// ending, leaves the second's link in place.
TEST(TurretboardLink, AFirstBoardEndingKeepsTheLinkASecondTookOver) {
    platform::test::TempFolder temp;
    const fs::path link = temp / "turret";
    ServingBoard first(link, temp / "first.txt");
    const std::string firstDevice = first.device();
    ASSERT_FALSE(firstDevice.empty()) << first.errors();
    EXPECT_EQ(link_target(link), firstDevice);
    ServingBoard second(link, temp / "second.txt");
    const std::string secondDevice = second.device();
    ASSERT_FALSE(secondDevice.empty()) << second.errors();
    ASSERT_NE(secondDevice, firstDevice);
    EXPECT_EQ(link_target(link), secondDevice);
    EXPECT_NE(second.errors().find("linked to " + firstDevice + " before"), std::string::npos) << second.errors();
    first.stop();
    EXPECT_EQ(link_target(link), secondDevice);
    second.stop();
    EXPECT_FALSE(fs::is_symlink(link)) << link_target(link);
}

}  // namespace
}  // namespace turretboard_tool

#endif
