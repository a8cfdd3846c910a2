// The PELLION demo end to end: the sample cell in the host tool, the host's
// share of the machine (vise, stock, tool), a pocket cut with CNCSETPOS and a
// move into the vise whose impact reply the host prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/run_command.h"

namespace {

using platform::test::shell_quoted;

namespace fs = std::filesystem;

// The stock of the demo: 60 x 30 x 60 mm in 1 mm cells, so vertex (i, k) of
// its top grid lies at stock x = i - 30 mm, z = k - 30 mm.
constexpr int kRow = 61;
constexpr float kStockHeight = 0.03f;

class PellionDemo : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("ko3d_pellion_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        fs::copy_file(KO3D_SAMPLE_DIR "/PellionCell.3DC", folder / "PellionCell.3DC",
                      fs::copy_options::overwrite_existing);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The host tool's output for the input lines, run as its own process.
    std::string run_host(const std::vector<std::string>& lines) const {
        const fs::path input = folder / "input.txt";
        {
            std::ofstream out(input);
            for (const std::string& line : lines) out << line << '\n';
        }
        const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "ko3dsim-host";
        const std::string command = "timeout 60 " + shell_quoted(tool.string()) + " " +
                                    shell_quoted((folder / "PellionCell.3DC").string()) + " < " +
                                    shell_quoted(input.string()) + " 2>/dev/null";
        return platform::test::run_output(command);
    }

    // The top vertices' heights of a saved workpiece, in its own frame.
    static std::vector<float> heights(const fs::path& file) {
        std::ifstream in(file);
        std::vector<float> y;
        for (std::string word; in >> word;) {
            if (word != "Vertex") continue;
            float vx = 0, vy = 0, vz = 0;
            in >> vx >> vy >> vz;
            y.push_back(vy);
        }
        return y;
    }

    fs::path folder;
};

// Axis values as the control program sends them: millimetres times 10,000,
// the spindle override times 100.
std::string position(int xMm, int yMm, int zMm) {
    std::ostringstream line;
    line << "CNCSETPOS 1 " << xMm * 10000 << " " << yMm * 10000 << " " << zMm * 10000 << " 0 100";
    return line.str();
}

// The machine set up as the control program's 3D machine model leaves it:
// the vise on the table under the spindle at X 0, the stock against its
// jaw, centred at X -50 mm, Y -10 mm, and a 10 mm end mill.
std::vector<std::string> set_up() {
    return {"INIT 1 2",
            "OUTPUT_DIGITAL 1 1",
            "machine Pellion1",
            "vise 2 -0.0508 0.01 -0.0345",
            "stock 0.06 0.03 0.06 0.001 -0.1008 0.01 -0.0345",
            "tool 1 0.01 0.03"};
}

// The Z that puts the tool's tip 3 mm into the stock.
constexpr int kCutZ = -57;

// A pocket 3 mm deep around the stock's centre: four rows 4 mm apart,
// X from -60 to -40 mm, then up again.
std::vector<std::string> pocket() {
    std::vector<std::string> lines{position(-60, -16, 0), position(-60, -16, kCutZ)};
    int x = -60;
    for (int y = -16; y <= -4; y += 4) {
        if (y > -16) {
            for (int step = y - 3; step <= y; ++step) lines.push_back(position(x, step, kCutZ));
        }
        const int to = x < -50 ? -40 : -60, dir = to > x ? 1 : -1;
        while (x != to) {
            x += dir;
            lines.push_back(position(x, y, kCutZ));
        }
    }
    lines.push_back(position(x, -4, 0));
    return lines;
}

TEST_F(PellionDemo, CutsAPocketAndReportsAMoveIntoTheVise) {
    std::vector<std::string> lines = set_up();
    for (const std::string& line : pocket()) lines.push_back(line);
    lines.push_back("workpiece " + (folder / "pocket.rwx").string());
    lines.push_back(position(0, -10, 0));    // beside the stock, above the vise
    lines.push_back(position(0, -10, -45));  // down into the vise's jaw
    const std::string output = run_host(lines);

    EXPECT_EQ(output.find("box:"), std::string::npos) << output;
    EXPECT_EQ(output.find("error:"), std::string::npos) << output;
    EXPECT_NE(output.find("machine: Pellion1\nvise: 2\nstock: fitted\ntool: 1\n"), std::string::npos) << output;
    // Only the move into the vise is refused, with the last accepted
    // position: X mirrored, all in micrometres, the override over 10.
    const std::string impact = "reply: IMPACTSETJOINT 1 0 -10000 0 0 10 0 0 0 0 0 0 0\n";
    EXPECT_EQ(output.find("reply: IMPACT"), output.find(impact)) << output;
    EXPECT_NE(output.find(impact), std::string::npos) << output;

    const std::vector<float> y = heights(folder / "pocket.rwx");
    ASSERT_EQ(y.size(), static_cast<std::size_t>(kRow * kRow + 4));
    const auto at = [&](int xMm, int zMm) { return y[static_cast<std::size_t>((xMm + 30) * kRow + zMm + 30)]; };
    for (int xMm : {-12, 0, 12}) {
        for (int zMm : {-8, 0, 8}) EXPECT_NEAR(at(xMm, zMm), kStockHeight - 0.003f, 0.0002f) << xMm << " " << zMm;
    }
    // Outside the tool's reach the top stays whole.
    for (const auto& [xMm, zMm] : {std::pair{-30, 0}, {30, 0}, {0, -20}, {0, 20}, {-20, -20}, {25, 25}})
        EXPECT_FLOAT_EQ(at(xMm, zMm), kStockHeight) << xMm << " " << zMm;
}

// Output 4 drives the normally closed vise: a 1 opens it, and the first cut
// with it open is refused once with IMPACT and the last accepted position.
TEST_F(PellionDemo, CuttingWithTheViseOpenIsReportedOnce) {
    std::vector<std::string> lines = set_up();
    lines.push_back("OUTPUT_DIGITAL 1 1 0 0 1");
    lines.push_back(position(-50, -10, 0));
    lines.push_back(position(-50, -10, kCutZ));  // cuts: reported
    lines.push_back(position(-49, -10, kCutZ));  // cuts again: accepted after the report
    lines.push_back("OUTPUT_DIGITAL 1 1");
    lines.push_back(position(-48, -10, kCutZ));
    const std::string output = run_host(lines);
    const std::string impact = "reply: IMPACT 1 50000 -10000 0 0 10 0 0 0 0 0 0 0\n";
    const std::size_t first = output.find("reply: IMPACT");
    EXPECT_EQ(first, output.find(impact)) << output;
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find("reply: IMPACT", first + 1), std::string::npos) << output;
}

}  // namespace
