// nmdevice against a card in the test's process: a machine folder without
// its own firmware file takes the one the build puts beside the programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "hwsim/nextmove/testing/card_fixture.h"
#include "platform/testing/run_command.h"

#if defined(NMDEVICE_PATH)

namespace {

TEST(NmdeviceTool, DownloadsTheFirmwareFoundBesideThePrograms) {
    nmcard::testing::RunningCard card;  // a fresh card: the firmware must be downloaded
    ASSERT_TRUE(card.started());
    const std::filesystem::path folder = card.folder() / "machine";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Machine.ini") << "[Settings]\nNumAxes=3\n[NMConfig]\nSPU=2000 2000 2000\n";
    ASSERT_FALSE(std::filesystem::exists(folder / "NMPCI.OUT"));
    const auto run = platform::test::run_tool(
        NMDEVICE_PATH, "--config " + platform::test::shell_quoted(folder.string()) + " --cycles 2",
        {.seconds = 60, .environment = {}, .keepErrors = true});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("firmware downloaded: yes"), std::string::npos) << run.out << run.err;
    EXPECT_NE(card.card().control("dump").find("firmware running version 1208"), std::string::npos);
}

// A folder that is not there, or a cycle count that is no number, ends the
// tool with a message before it reports on a card nobody described.
TEST(NmdeviceTool, RefusesAMissingFolderAndABadCycleCount) {
    nmcard::testing::RunningCard card;  // a card to report on, were the tool to go on
    ASSERT_TRUE(card.started());
    const std::filesystem::path folder = card.folder() / "machine";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Machine.ini") << "[Settings]\nNumAxes=3\n";
    struct Case {
        std::string arguments;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"--config " + platform::test::shell_quoted((card.folder() / "nowhere").string()), 1,
         "no machine configuration folder"},
        {"--config " + platform::test::shell_quoted(folder.string()) + " --cycles abc", 2, "usage: nmdevice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto run = platform::test::run_tool(NMDEVICE_PATH, c.arguments,
                                                  {.seconds = 60, .environment = {}, .keepErrors = true});
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("firmware downloaded"), std::string::npos) << run.out;
    }
}

}  // namespace

#endif
