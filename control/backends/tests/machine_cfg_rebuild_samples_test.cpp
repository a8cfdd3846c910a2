// The sample machines' built configurations come from their option scripts:
// a copy of each sample without its built files, rebuilt as the control
// program's start and as ncrun rebuild it, gets exactly the committed
// files; ncrun then runs the sample's demo on the rebuilt configuration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "control/backends/machine_cfg_rebuild.h"
#include "control/services/common/message_box.h"
#include "hwsim/nextmove/testing/card_fixture.h"
#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"
#include "platform/testing/run_command.h"

#if defined(NCRUN_PATH) && defined(SOURCE_DIR)

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(SOURCE_DIR) / "data";

const char* const kSamples[] = {
    "+NMMill3/#NM0001",    "+NMMill3/#NM0002",    "+NMMill3/#NM0003",   "+NMMill3/#NM0004",   "+StepMill3/#STP0001",
    "+StepMill3/#STP0002", "+StepMill3/#STP0003", "+NetMill3/#NET0001", "+NetMill3/#NET0002", "+StepLathe2/#STPL0001",
    "+NetLathe2/#NETL0001"};

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every message the build would show the operator fails the test.
class NoMessages : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned, unsigned) override {
        ADD_FAILURE() << text;
        return shell::IDNO;
    }
};

// A copy of the sample under `root` (the model folder kept, as the control
// program's data folder has it) without its built files.
fs::path unbuilt_copy(const fs::path& root, const std::string& sample) {
    const fs::path copy = root / sample;
    fs::create_directories(copy.parent_path());
    fs::copy(kData / sample, copy, fs::copy_options::recursive);
    fs::remove(copy / "Machine.cfg");
    fs::remove(copy / "MachineSim.cfg");
    platform::profile_cache_clear();
    return copy;
}

void expect_committed_files(const fs::path& copy, const std::string& sample) {
    EXPECT_EQ(read(copy / "Machine.cfg"), read(kData / sample / "Machine.cfg")) << sample;
    EXPECT_EQ(read(copy / "MachineSim.cfg"), read(kData / sample / "MachineSim.cfg")) << sample;
    EXPECT_FALSE(fs::exists(copy / "Machine.cfg.tmp")) << sample;
}

TEST(SampleMachineCfg, RebuiltAtStartItIsTheCommittedFile) {
    NoMessages messages;
    shell::set_message_presenter(&messages);
    for (const char* sample : kSamples) {
        platform::test::TempFolder root;
        const fs::path copy = unbuilt_copy(root.path(), sample);
        // The program's start: the machine's folder and the program's data
        // folder are not the same, and the options are the machine's own.
        MachineCfgRebuildPlace place;
        place.configFolder = copy.string() + "/";
        place.dataFolder = root.path().string() + "/";
        EXPECT_EQ(rebuild_machine_cfg("Machine.mcf", place), 1) << sample;
        expect_committed_files(copy, sample);
    }
    shell::set_message_presenter(nullptr);
}

platform::test::ToolRun ncrun(const fs::path& machine, const std::string& program) {
    return platform::test::run_tool(
        NCRUN_PATH, "--config '" + machine.string() + "' --controller --speed 10 '" + (kData / program).string() + "'",
        {.seconds = 180, .environment = {}, .keepErrors = false});
}

// ncrun builds the missing files itself, from the folder alone, before it
// starts the machine; the demo then runs to its end on that configuration,
// twice in a row.
struct DemoCase {
    const char* sample;
    const char* demo;
    bool card;  // needs the simulated NextMove card
};

std::ostream& operator<<(std::ostream& out, const DemoCase& c) { return out << c.sample; }

// One test per sample, so that ctest runs the samples side by side.
class SampleDemoAfterRebuild : public ::testing::TestWithParam<DemoCase> {};

TEST_P(SampleDemoAfterRebuild, NcrunRebuildsItAndRunsTheDemo) {
    const DemoCase& c = GetParam();
    platform::test::TempFolder root;
    const fs::path copy = unbuilt_copy(root.path(), c.sample);
    std::optional<nmcard::testing::RunningCard> card;
    if (c.card) {
        card.emplace();
        ASSERT_TRUE(card->started()) << c.sample;
    }
    for (int pass = 0; pass < 2; ++pass) {
        const platform::test::ToolRun run = ncrun(copy, c.demo);
        EXPECT_EQ(run.status, 0) << c.sample << " pass " << pass << "\n" << run.out;
        EXPECT_NE(run.out.find("Normal Program Stop"), std::string::npos) << c.sample << "\n" << run.out;
    }
    expect_committed_files(copy, c.sample);
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleDemoAfterRebuild,
                         ::testing::Values(DemoCase{"+StepMill3/#STP0001", "+StepMill3/Samples/STPDEMO.NC", false},
                                           DemoCase{"+StepMill3/#STP0002", "+StepMill3/Samples/STPATC.NC", false},
                                           DemoCase{"+StepMill3/#STP0003", "+StepMill3/Samples/STPATC.NC", false},
                                           DemoCase{"+NMMill3/#NM0001", "+NMMill3/Samples/DEMO.NC", true},
                                           DemoCase{"+NMMill3/#NM0003", "+NMMill3/Samples/DEMO.NC", true}));

}  // namespace

#endif
