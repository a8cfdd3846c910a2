// The sample package installed as the import utility installs it: the
// machine it adds brings only its own files (configuration, factory copy,
// tools), so what else it needs to run must come from the model's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Kitloader/installer/installer.h"
#include "Kitloader/tests/installer_fixture.h"
#include "platform/files/tests/test_folder.h"
#include "platform/testing/run_command.h"

#if defined(NCRUN_PATH) && defined(SOURCE_DIR)

namespace sample_package {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(SOURCE_DIR) / "data";

TEST(SamplePackage, TheMachineItInstallsRunsTheModelsDemo) {
    const platform::test::TempFolder data;
    // The product's data folder holds the model as shipped, without the
    // sample machines the package has nothing to do with.
    fs::create_directories(data / "+SimMill3");
    for (const auto& entry : fs::directory_iterator(kData / "+SimMill3"))
        if (entry.path().filename().string().front() != '#')
            fs::copy(entry.path(), data / "+SimMill3" / entry.path().filename(), fs::copy_options::recursive);

    kitloader::CInstaller installer((kData / "Packages/SIM0100/Machine.MCI").string(), data.path().string() + "/");
    ASSERT_EQ(installer.Load(), kitloader::HRESULT(0));
    kitloader::testing::RecordingHandler handler;
    ASSERT_EQ(installer.Install(handler), kitloader::HRESULT(0));
    ASSERT_EQ(handler.result, kitloader::HRESULT(0));

    const fs::path machine = data / "+SimMill3/#SIM0100";
    ASSERT_TRUE(fs::exists(machine / "Machine.mcf"));
    const auto run = platform::test::run_tool(
        NCRUN_PATH,
        "--config " + platform::test::shell_quoted(machine.string()) + " --controller --speed 100 " +
            platform::test::shell_quoted((data / "+SimMill3/Samples/DEMO.NC").string()),
        {.seconds = 120, .environment = {}, .keepErrors = true});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Normal Program Stop"), std::string::npos) << run.out << run.err;
}

}  // namespace
}  // namespace sample_package

#endif
