// The sample machines' verification stock holds their demo programs: each
// demo is run as the operator's verify runs it (ncrun records it through the
// program's hooks) and every point where the tool is below the stock's top
// must lie, with the tool's radius, inside the stock a new user starts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "control/verify/tests/recorder_test_support.h"
#include "control/verify/verify_recorder.h"
#include "control/verify/verify_settings.h"
#include "platform/testing/run_command.h"

#if defined(NCRUN_PATH) && defined(MIVO_DATA_DIR)

namespace {

namespace fs = std::filesystem;
using namespace verify;

constexpr double kSlack = 1e-6;
constexpr int kArcSamples = 360;

struct Demo {
    fs::path model;
    fs::path config;  // the model's first machine configuration
    fs::path program;
};

void PrintTo(const Demo& demo, std::ostream* out) { *out << demo.program.string(); }

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Sample programs that show something other than cutting: they never reach
// the stock, so there is nothing of theirs to hold.
bool cuts_nothing_by_design(const fs::path& program) { return upper(program.filename().string()) == "DOORDEMO.NC"; }

// A lathe model: its demos turn Z and X, which the milling stock here does
// not describe (the turning verification keeps a stock of its own).
bool is_lathe_model(const fs::path& model) {
    std::ifstream in(model / "Model.dat");
    std::string line;
    while (std::getline(in, line))
        if (upper(line).starts_with("MACHINETYPE=")) return upper(line).find("DIVUZ") != std::string::npos;
    return false;
}

std::vector<Demo> sample_demos() {
    std::vector<Demo> demos;
    for (const auto& model : fs::directory_iterator(MIVO_DATA_DIR)) {
        if (!model.is_directory() || !model.path().filename().string().starts_with("+")) continue;
        if (is_lathe_model(model.path())) continue;
        std::vector<fs::path> configs;
        for (const auto& entry : fs::directory_iterator(model.path()))
            if (entry.is_directory() && entry.path().filename().string().starts_with("#")) configs.push_back(entry);
        const fs::path samples = model.path() / "Samples";
        if (configs.empty() || !fs::is_directory(samples)) continue;
        std::sort(configs.begin(), configs.end());
        for (const auto& file : fs::directory_iterator(samples))
            if (upper(file.path().extension().string()) == ".NC" && !cuts_nothing_by_design(file.path()))
                demos.push_back({model, configs.front(), file});
    }
    std::sort(demos.begin(), demos.end(), [](const Demo& a, const Demo& b) { return a.program < b.program; });
    return demos;
}

// The stock of a new user's verification: the model's first profile, or the
// built-in stock where the model brings none.
VerifySettings first_profile_settings(const fs::path& model) {
    VerifySettings settings;
    settings.Load((model / "MachineDefaults.ini").string(), 3);
    return settings;
}

// Walks a recording as the players draw it and collects the tool's points.
class CutPoints : public verify_test::LoggingPlayer {
public:
    struct Point {
        double p[3];
        double radius;
    };
    int Feed(const double p[3], uint8_t) override { return Add(p); }
    int Rapid(const double p[3], uint8_t) override { return Add(p); }  // the engine cuts with rapids too
    int Arc(const double e[3], const double c[3], uint8_t, int plane, bool ccw) override {
        static const int kAxes[3][2] = {{0, 1}, {2, 0}, {1, 2}};
        const int a = kAxes[plane][0], b = kAxes[plane][1];
        const double centreA = last_[a] + c[a], centreB = last_[b] + c[b];
        const double radius = std::hypot(c[a], c[b]);
        const double from = std::atan2(-c[b], -c[a]);
        double sweep = std::atan2(e[b] - centreB, e[a] - centreA) - from;
        if (ccw && sweep <= kSlack) sweep += 2 * std::numbers::pi;
        if (!ccw && sweep >= -kSlack) sweep -= 2 * std::numbers::pi;
        const double start[3] = {last_[0], last_[1], last_[2]};
        for (int i = 1; i <= kArcSamples; ++i) {
            const double t = static_cast<double>(i) / kArcSamples;
            double p[3];
            for (int k = 0; k < 3; ++k) p[k] = start[k] + (e[k] - start[k]) * t;  // the helix's climb
            p[a] = centreA + radius * std::cos(from + sweep * t);
            p[b] = centreB + radius * std::sin(from + sweep * t);
            Add(p);
        }
        return 1;
    }
    int Tool(const ToolValues& t) override {
        radius_ = t.diameter / 2;
        return 1;
    }
    std::vector<Point> points;

private:
    int Add(const double p[3]) {
        points.push_back({{p[0], p[1], p[2]}, radius_});
        for (int k = 0; k < 3; ++k) last_[k] = p[k];
        return 1;
    }
    double radius_ = 0;
    double last_[3] = {0, 0, 0};
};

class SampleStockTest : public ::testing::TestWithParam<Demo> {
protected:
    verify_test::TempFolder temp;
};

TEST_P(SampleStockTest, TheDemoIsCutInsideTheStockANewUserStartsWith) {
    const Demo& demo = GetParam();
    // A copy of the configuration: a run may leave files beside it.
    const fs::path config = temp.path / demo.config.filename();
    fs::copy(demo.config, config, fs::copy_options::recursive);
    const std::string record = temp.File("VERIFY.NCP");
    const auto run =
        platform::test::run_tool(NCRUN_PATH, "--config " + platform::test::shell_quoted(config.string()) +
                                                 " --record " + platform::test::shell_quoted(record) + " " +
                                                 platform::test::shell_quoted(demo.program.string()));
    ASSERT_EQ(run.status, 0) << run.out;

    CFileRecorder recorder(nullptr, record, true);
    ASSERT_EQ(recorder.OpenExisting(), 1);
    CutPoints cut;
    double position[3] = {0, 0, 0};
    int64_t failedAt = -1;
    ASSERT_TRUE(recorder.ReplayAll(&cut, position, failedAt)) << "damaged record at " << failedAt;

    const VerifySettings stock = first_profile_settings(demo.model);
    const double top = stock.stockOrigin[2], bottom = top - stock.stockSize[2];
    int cutting = 0;
    for (const auto& point : cut.points) {
        const double* p = point.p;
        if (p[2] >= top - kSlack) continue;  // above the stock: nothing is cut
        ++cutting;
        SCOPED_TRACE(testing::Message() << "tool at " << p[0] << ", " << p[1] << ", " << p[2]);
        for (int k = 0; k < 2; ++k) {
            EXPECT_GE(p[k] - point.radius, stock.stockOrigin[k] - kSlack);
            EXPECT_LE(p[k] + point.radius, stock.stockOrigin[k] + stock.stockSize[k] + kSlack);
        }
        EXPECT_GE(p[2], bottom - kSlack);
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_GT(cutting, 0) << "the demo cuts nothing of the stock";
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleStockTest, ::testing::ValuesIn(sample_demos()), [](const auto& info) {
    std::string name = info.param.model.filename().string().substr(1) + "_" + info.param.program.stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

}  // namespace

#endif
