// Every sample machine in data/ runs its demo program to the end on its
// simulated hardware, twice in a row on the same start, and both runs end
// where the same program ends on the simulated mill (or, for hardware the
// mill lacks, in the sample's own verify run): a sample whose hardware,
// options or built files drift from the others shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "control/backends/networked/tests/broker_fixture.h"
#include "hwsim/nextmove/testing/card_fixture.h"
#include "hwsim/turret/turret_board.h"
#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"
#include "platform/testing/run_command.h"
#include "platform/time/scaled_clock.h"

#if defined(NCRUN_PATH) && defined(SOURCE_DIR)

namespace sample_demos {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(SOURCE_DIR) / "data";

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MIVO_SAMPLE_DEMOS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MIVO_SAMPLE_DEMOS_SANITIZED 1
#endif
#ifdef MIVO_SAMPLE_DEMOS_SANITIZED
constexpr bool kSanitizedTree = true;
#else
constexpr bool kSanitizedTree = false;
#endif

// ncrun's clock and the simulated devices in this process run this many
// times faster than real time.
constexpr int kDeviceSpeed = 10;
// A stepper card is simulated inside ncrun and keeps pace with any speed:
// its homing and tool changes take minutes of machine time.
constexpr int kInProcessSpeed = 50;

// Two positions that differ by less than this are the same (the cards
// carry reals as single precision).
constexpr double kTolerance = 0.0005;

// What runs beside ncrun, as README's sample table starts it.
enum class Hardware { None, Card, CardAndTurret, NetworkedController, NetworkedLathe };

// What a sample's final position is checked against.
enum class Reference {
    SimulatedMill,  // the same program on the simulated mill #SIM0001
    OwnVerify,      // the sample's own verify run: its demo uses hardware the simulated mill lacks
};

struct Demo {
    const char* sample;   // under data/
    const char* program;  // under the model's folder
    Hardware hardware;
    Reference reference;
    // The machine's own axes in a trace line (0: all). The lathe has Z and
    // X; ncrun prints a third place, which a lathe's verify run moves with
    // the mill's manual tool change (a retract the lathe does not have).
    int axes = 0;
};

// Each sample's demo. The plain pockets (DEMO.NC, STPDEMO.NC) move only
// the axes, so the simulated mill ends where they end. The demos of
// hardware the simulated mill does not have (the power door, the stepper
// changers' homing and tool changes) are checked against the sample's own
// verify run instead. NMDEMO.NC is no sample's demo here: its tool-height
// measure on the sensor sets a tool offset that only the card's sensor
// knows, so neither reference ends where it ends.
const Demo kDemos[] = {
    {"+SimMill3/#SIM0001", "Samples/DEMO.NC", Hardware::None, Reference::SimulatedMill},
    {"+SimMill3/#SIM0002", "Samples/DEMO.NC", Hardware::None, Reference::SimulatedMill},
    {"+SimMill3/#SIM0003", "Samples/DEMO.NC", Hardware::None, Reference::SimulatedMill},
    {"+SimMill3/#SIM0004", "Samples/DEMO.NC", Hardware::None, Reference::SimulatedMill},
    {"+SimMill3/#SIM0005", "Samples/DEMO.NC", Hardware::None, Reference::SimulatedMill},
    {"+NMMill3/#NM0001", "Samples/DEMO.NC", Hardware::Card, Reference::SimulatedMill},
    {"+NMMill3/#NM0002", "Samples/DEMO.NC", Hardware::CardAndTurret, Reference::SimulatedMill},
    {"+NMMill3/#NM0003", "Samples/DEMO.NC", Hardware::Card, Reference::SimulatedMill},
    {"+NMMill3/#NM0004", "Samples/DOORDEMO.NC", Hardware::Card, Reference::OwnVerify},
    {"+StepMill3/#STP0001", "Samples/STPDEMO.NC", Hardware::None, Reference::SimulatedMill},
    {"+StepMill3/#STP0002", "Samples/STPATC.NC", Hardware::None, Reference::OwnVerify},
    {"+StepMill3/#STP0003", "Samples/STPATC.NC", Hardware::None, Reference::OwnVerify},
    {"+NetMill3/#NET0001", "Samples/DEMO.NC", Hardware::NetworkedController, Reference::SimulatedMill},
    {"+NetMill3/#NET0002", "Samples/DEMO.NC", Hardware::NetworkedController, Reference::SimulatedMill},
    // The lathe's axes are Z and X: the mill's ending means nothing to it.
    {"+SimLathe2/#SIML0001", "Samples/DEMO.NC", Hardware::None, Reference::OwnVerify, 2},
    // The stepper lathe's turret turns on the simulated new card, in ncrun.
    {"+StepLathe2/#STPL0001", "Samples/DEMO.NC", Hardware::None, Reference::OwnVerify, 2},
    // The networked lathe runs against netctl's lathe, through the turning broker.
    {"+NetLathe2/#NETL0001", "Samples/DEMO.NC", Hardware::NetworkedLathe, Reference::OwnVerify, 2},
};

const char* const kSimulatedMill = "+SimMill3/#SIM0001";

// The sample machine folders, data/+MODEL/#SERIAL, as "+MODEL/#SERIAL".
std::vector<std::string> sample_folders() {
    std::vector<std::string> samples;
    for (const auto& model : fs::directory_iterator(kData)) {
        if (!model.is_directory() || model.path().filename().string().rfind('+', 0) != 0) continue;
        for (const auto& machine : fs::directory_iterator(model.path()))
            if (machine.is_directory() && machine.path().filename().string().rfind('#', 0) == 0)
                samples.push_back(model.path().filename().string() + "/" + machine.path().filename().string());
    }
    std::sort(samples.begin(), samples.end());
    return samples;
}

const Demo* demo_of(const std::string& sample) {
    for (const Demo& demo : kDemos)
        if (sample == demo.sample) return &demo;
    return nullptr;
}

// The cases below are listed when the test program is built; this check
// walks data/ when it runs, so a sample added since fails here until the
// table names its demo.
TEST(SampleDemoTable, EverySampleInDataHasADemo) {
    const auto samples = sample_folders();
    ASSERT_FALSE(samples.empty()) << kData;
    for (const std::string& sample : samples)
        EXPECT_NE(demo_of(sample), nullptr) << sample << " has no demo in the table of sample demos";
    for (const Demo& demo : kDemos)
        EXPECT_NE(std::find(samples.begin(), samples.end(), demo.sample), samples.end())
            << demo.sample << " is in the table but not in " << kData;
}

// One "LINE X Y Z [A]" line of a trace: where the machine stands after a
// program line.
struct TracePoint {
    int line = 0;
    std::vector<double> position;
};

struct DemoRun {
    platform::test::ToolRun tool;
    std::vector<TracePoint> trace;
    double seconds = 0;
    std::vector<double> Final() const { return trace.empty() ? std::vector<double>{} : trace.back().position; }
};

std::vector<TracePoint> trace_of(const std::string& out) {
    std::vector<TracePoint> trace;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first.find_first_not_of("0123456789") != std::string::npos) continue;
        TracePoint point{std::stoi(first), {}};
        std::string word;
        while (words >> word) {
            if (word.find('.') == std::string::npos) break;
            point.position.push_back(std::stod(word));
        }
        if (point.position.size() >= 3) trace.push_back(point);
    }
    return trace;
}

// The run's trace cut to the machine's own axes.
DemoRun machine_axes(DemoRun run, int axes) {
    if (axes <= 0) return run;
    for (TracePoint& point : run.trace)
        if (point.position.size() > static_cast<size_t>(axes)) point.position.resize(static_cast<size_t>(axes));
    return run;
}

DemoRun ncrun(const fs::path& machine, const fs::path& program, const std::string& mode) {
    const auto start = std::chrono::steady_clock::now();
    DemoRun run;
    run.tool = platform::test::run_tool(NCRUN_PATH,
                                        "--config " + platform::test::shell_quoted(machine.string()) + mode +
                                            " --trace " + platform::test::shell_quoted(program.string()),
                                        {.seconds = 120, .environment = {}, .keepErrors = true});
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.trace = trace_of(run.tool.out);
    return run;
}

std::string text(const std::vector<double>& position) {
    std::string out;
    char number[32];
    for (const double p : position) {
        std::snprintf(number, sizeof number, out.empty() ? "%.4f" : " %.4f", p);
        out += number;
    }
    return out.empty() ? "(no position)" : out;
}

bool same_position(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t axis = 0; axis < a.size(); ++axis)
        if (std::fabs(a[axis] - b[axis]) > kTolerance) return false;
    return true;
}

void expect_same_end(const DemoRun& got, const DemoRun& want, const std::string& what) {
    ASSERT_FALSE(want.trace.empty()) << what << "\n" << want.tool.out;
    EXPECT_TRUE(same_position(got.Final(), want.Final()))
        << what << ": ends at " << text(got.Final()) << ", not " << text(want.Final());
}

// Both end at the same place, and pass the same places line by line on the
// way there: every demo ends at the part zero, where a machine that moves
// the wrong distances ends too.
void expect_same_trace(const DemoRun& got, const DemoRun& want, const std::string& what) {
    expect_same_end(got, want, what);
    const size_t common = std::min(got.trace.size(), want.trace.size());
    for (size_t i = 0; i < common; ++i) {
        const TracePoint& g = got.trace[i];
        const TracePoint& w = want.trace[i];
        if (g.line == w.line && same_position(g.position, w.position)) continue;
        ADD_FAILURE() << what << ": line " << g.line << " at " << text(g.position) << ", not line " << w.line << " at "
                      << text(w.position) << "\n"
                      << got.tool.out << "---\n"
                      << want.tool.out;
        return;
    }
    EXPECT_EQ(got.trace.size(), want.trace.size()) << what << "\n" << got.tool.out << "---\n" << want.tool.out;
}

// A copy of a model folder (its machines, samples and shared files) under
// `root`, so that nothing a run writes lands in data/.
fs::path copy_model(const fs::path& root, const std::string& sample) {
    const std::string model = fs::path(sample).parent_path().string();
    if (!fs::exists(root / model)) fs::copy(kData / model, root / model, fs::copy_options::recursive);
    platform::profile_cache_clear();
    return root / sample;
}

// The simulated hardware of one sample, started as README says, on
// endpoints of the test's own: a card in a private runtime folder, the
// turret board on a fresh pseudo-terminal, the networked controller on a
// free loopback address. The machine copy's Machine.ini points at them.
class SampleHardware {
public:
    SampleHardware(Hardware hardware, const fs::path& root, const fs::path& machine) {
        if (hardware == Hardware::None) return;
        // Set before any device starts: their threads must never see the
        // clock go back.
        fastClock_.emplace(kDeviceSpeed);
        useFastClock_.emplace(*fastClock_);
        if (hardware == Hardware::NetworkedController || hardware == Hardware::NetworkedLathe) {
            networked::testing::use_private_settings(root / "settings");
            started_ = controller_.Start(hardware == Hardware::NetworkedController);
            const fs::path overrides = machine / "Machine.ini";
            platform::write_private_profile_string("SCConfig", "DeviceIP3", std::to_string(controller_.a), overrides);
            platform::write_private_profile_string("SCConfig", "DeviceIP4", std::to_string(controller_.b), overrides);
            return;
        }
        card_.emplace();
        started_ = card_->started();
        if (hardware != Hardware::CardAndTurret) return;
        // The board keeps real time: its moves are shortened as the run is.
        turret_.SetMoveTimeMs(150 / kDeviceSpeed);
        started_ = started_ && turret_.Start();
        std::ofstream(machine / "Machine.ini", std::ios::app) << "[SerialPorts]\nCOM3=" << turret_.DevicePath() << "\n";
        platform::profile_cache_clear();
    }
    bool started() const { return started_; }

private:
    std::optional<platform::ScaledClock> fastClock_;
    std::optional<platform::ScopedClock> useFastClock_;
    bool started_ = true;
    std::optional<nmcard::testing::RunningCard> card_;
    hwsim::TurretBoard turret_;
    networked::testing::LoopbackController controller_;
};

class SampleDemo : public ::testing::TestWithParam<std::string> {};

TEST_P(SampleDemo, RunsTwiceToTheEndWhereItsReferenceEnds) {
    const std::string& sample = GetParam();
    const Demo* demo = demo_of(sample);
    ASSERT_NE(demo, nullptr) << sample << " has no demo in the table of sample demos";
    // The sanitizer trees build only the programs free of Qt; the lathe tool
    // library server links Qt and is built with the whole tree.
    if (sample.find("Lathe") != std::string::npos && !fs::exists(fs::path(NCRUN_PATH).parent_path() / "libTurnkit.so"))
        GTEST_SKIP() << "the lathe tool library server libTurnkit.so is not built in this tree";
    // The table-mount sample homes every axis and changes tools: minutes of
    // machine time, which under the sanitizers the simulated card's beat
    // cannot pass at the test's speed within the run's bound on a small
    // machine. The plain tree runs it; the card's own tests (idle motors,
    // homing) run in every tree.
    if (kSanitizedTree && sample == "+StepMill3/#STP0003")
        GTEST_SKIP() << "too slow under the sanitizers; the plain tree runs this demo";
    platform::test::TempFolder root;
    const fs::path machine = copy_model(root.path(), sample);
    const fs::path program = machine.parent_path() / demo->program;
    ASSERT_TRUE(fs::exists(program)) << program;
    SampleHardware hardware(demo->hardware, root.path(), machine);
    ASSERT_TRUE(hardware.started()) << sample;

    const int speed = demo->hardware == Hardware::None ? kInProcessSpeed : kDeviceSpeed;
    const std::string onController = " --controller --speed " + std::to_string(speed);
    std::vector<DemoRun> runs;
    for (int pass = 1; pass <= 2; ++pass) {
        runs.push_back(machine_axes(ncrun(machine, program, onController), demo->axes));
        const DemoRun& run = runs.back();
        const std::string what = sample + " run " + std::to_string(pass);
        EXPECT_EQ(run.tool.status, 0) << what << "\n" << run.tool.out << run.tool.err;
        EXPECT_NE(run.tool.out.find("Normal Program Stop"), std::string::npos) << what << "\n" << run.tool.out;
        ASSERT_FALSE(run.trace.empty()) << what << "\n" << run.tool.out;
    }
    // Between the lines of a changer's or a door's sequence the machine
    // stands where that hardware's own sequence left it (the new tool's
    // length taken up, the spindle above the changer), which neither a
    // second run's timing nor the verify run reproduces line by line: those
    // demos are held to their end only.
    const auto expect_same = demo->reference == Reference::SimulatedMill ? expect_same_trace : expect_same_end;
    expect_same(runs[1], runs[0], sample + ": second run against the first");

    const DemoRun reference = demo->reference == Reference::SimulatedMill
                                  ? ncrun(copy_model(root.path(), kSimulatedMill), program, " --controller")
                                  : machine_axes(ncrun(machine, program, ""), demo->axes);
    ASSERT_EQ(reference.tool.status, 0) << sample << " reference\n" << reference.tool.out << reference.tool.err;
    expect_same(runs[0], reference, sample + " against its reference");

    std::cout << sample << " " << demo->program << ": ends at " << text(runs[0].Final()) << "; runs took "
              << runs[0].seconds << " s and " << runs[1].seconds << " s" << std::endl;
}

// "+NMMill3/#NM0001" as "NM0001".
std::string case_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (const char c : fs::path(info.param).filename().string())
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

// One test per sample, so that ctest runs them side by side.
INSTANTIATE_TEST_SUITE_P(Samples, SampleDemo, ::testing::ValuesIn(sample_folders()), case_name);

}  // namespace
}  // namespace sample_demos

#endif
