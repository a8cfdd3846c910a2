// The package the wizard builds for the sample platform, installed as the
// import utility installs it, is a machine the control runs: the package
// brings only the serial number and the chosen options, so the settings
// come from the options' scripts and the code table from the model folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Kitloader/installer/installer.h"
#include "Kitloader/tests/installer_fixture.h"
#include "Kitwright/core/installed_options.h"
#include "Kitwright/core/package_build.h"
#include "Kitwright/core/tests/kit_fixture.h"
#include "platform/profile/profile_file.h"
#include "platform/testing/run_command.h"

namespace kitwright {
namespace {

namespace fs = std::filesystem;
using testing::KitFixture;

class KitMachine : public KitFixture {
protected:
    // The data folder of a user: the model as shipped, the machine added
    // by installing the built package.
    std::string data() const { return tree.path("data") + "/"; }
    std::string machine() const { return data() + "+KitMill3/#123-11AA-1234"; }

    void build_and_install() {
        on_platform();
        install("KitSimCtl");
        ASSERT_TRUE(create_machine_mci(app()));
        // The installed options page's Next: the machine's keys and the base file.
        ASSERT_TRUE(InstalledOptions(app(), nullptr, {}).Next());
        NoProgress progress;
        ASSERT_TRUE(build_package(app(), BuildMode::kArchiveOnly, 'A', progress,
                                  [](BuildMode, const std::string&, char) { return 0L; }));

        fs::create_directories(data());
        fs::copy(fs::path(KITWRIGHT_SAMPLE_DIR) / "+KitMill3", data() + "+KitMill3", fs::copy_options::recursive);
        kitloader::CInstaller installer(prog() + "123-11AA-1234/Machine.MCI", data());
        ASSERT_EQ(installer.Load(), kitloader::HRESULT(0));
        kitloader::testing::RecordingHandler handler;
        ASSERT_EQ(installer.Install(handler), kitloader::HRESULT(0));
        ASSERT_EQ(handler.result, kitloader::HRESULT(0));
        ASSERT_TRUE(fs::exists(machine() + "/Machine.mcf"));
    }
};

TEST_F(KitMachine, TheInstalledPackageRunsWithThePlatformsSettings) {
    build_and_install();
    const std::string demo = std::string(KITWRIGHT_SAMPLE_DIR) + "/+SimMill3/Samples/DEMO.NC";
    const auto run = platform::test::run_tool(NCRUN_PATH,
                                              "--config " + platform::test::shell_quoted(machine()) +
                                                  " --controller --speed 100 " + platform::test::shell_quoted(demo),
                                              {.seconds = 120, .environment = {}, .keepErrors = true});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Normal Program Stop"), std::string::npos) << run.out << run.err;
    // On the built-in defaults the demo's arcs are out of tolerance and the
    // run asks the operator about them.
    EXPECT_EQ(run.err.find("asks the operator"), std::string::npos) << run.err;

    const platform::ProfileFile built(machine() + "/Machine.cfg");
    EXPECT_EQ(built.GetString("Settings", "SN", ""), "123-11AA-1234");
    EXPECT_EQ(built.GetString("Settings", "ControllerType", ""), "0");
    EXPECT_EQ(built.GetString("Axis2", "SoftLimNeg", ""), "-5");
    EXPECT_EQ(built.GetString("Options", "Rebuild", "gone"), "gone");
}

// The package carries no tool library: the machine must still find the
// model's, or every start reports a tool library that cannot be loaded and
// a program's first tool is refused.
TEST_F(KitMachine, TheInstalledPackageFindsTheModelsToolLibrary) {
    build_and_install();
    ASSERT_FALSE(fs::exists(machine() + "/Tools.INI"));
    const std::string program = tree.path("tools.nc");
    {
        std::ofstream out(program);
        out << "G90 G20\nT2 M6\nM30\n";
    }
    const auto run = platform::test::run_tool(
        NCRUN_PATH, "--config " + platform::test::shell_quoted(machine()) + " " + platform::test::shell_quoted(program),
        {.seconds = 60, .environment = {}, .keepErrors = true});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Normal Program Stop"), std::string::npos) << run.out << run.err;
}

}  // namespace
}  // namespace kitwright
