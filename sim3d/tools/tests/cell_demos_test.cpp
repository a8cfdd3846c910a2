// The sample welding and machining cells in the host tool, run as its own
// process: the robot takes the gun and welds, and the machining cell's
// sensor reports the box after a robot move.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/run_command.h"

namespace {

using platform::test::shell_quoted;

namespace fs = std::filesystem;

class CellDemos : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("ko3d_cells_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The host's reply lines for a sample cell (copied) and its input, with
    // further lines after it.
    std::vector<std::string> replies(const std::string& cell, const std::string& input,
                                     const std::string& more = "") const {
        fs::copy_file(fs::path(KO3D_SAMPLE_DIR) / cell, folder / cell, fs::copy_options::overwrite_existing);
        const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "ko3dsim-host";
        const std::string command = "(cat " + shell_quoted((fs::path(KO3D_SAMPLE_DIR) / input).string()) +
                                    "; printf '" + more + "') | timeout 60 " + shell_quoted(tool.string()) + " " +
                                    shell_quoted((folder / cell).string()) + " 2>/dev/null";
        std::istringstream output(platform::test::run_output(command));
        std::vector<std::string> lines;
        for (std::string line; std::getline(output, line);)
            if (line.rfind("reply: ", 0) == 0) lines.push_back(line.substr(7));
        return lines;
    }
    static bool has(const std::vector<std::string>& lines, const std::string& line) {
        for (const std::string& l : lines) {
            if (l == line) return true;
        }
        return false;
    }

    fs::path folder;
};

TEST_F(CellDemos, TheRobotTakesTheGunWeldsAndPutsItBackOnItsStand) {
    // Closing the gripper again after the script takes the gun from its
    // stand a second time: it hangs there again, where it was taken.
    const std::vector<std::string> lines = replies("WeldingCell.3DC", "WeldingCell.txt", "GRIPPER 1 1\\n");
    const std::vector<std::string> grips = {"SETGRIPPER 1 69.999000 0 ", "SETGRIPPER 1 19.000000 0 ",
                                            "SETGRIPPER 1 69.999000 0 ", "SETGRIPPER 1 19.000000 0 "};
    std::vector<std::string> seen;
    for (const std::string& line : lines) {
        if (line.rfind("SETGRIPPER", 0) == 0) seen.push_back(line);
    }
    EXPECT_EQ(seen, grips);
    EXPECT_TRUE(has(lines, "LINEMSG StartWeldingProcess"));
    EXPECT_TRUE(has(lines, "LINEMSG EndWeldingProcess"));
    // Nothing refused: no error, no impact of the gun or the robot.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("Error"), std::string::npos) << line;
        EXPECT_EQ(line.find("IMPACT"), std::string::npos) << line;
        EXPECT_EQ(line.find("ImpactWith"), std::string::npos) << line;
    }
}

TEST_F(CellDemos, TheMachiningCellsSensorSeesTheBoxOnItsInput) {
    const std::vector<std::string> lines = replies("MachineCell.3DC", "MachineCell.txt");
    EXPECT_TRUE(has(lines, "INPUT_DIGITAL 1 0 1 0 0 ")) << (lines.empty() ? "" : lines.back());
}

}  // namespace
