// The About box: title and version texts, and the system information
// button, which starts the program the registry names and is silent
// without one.

#include <gtest/gtest.h>

#include <QLabel>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "control/frame/dlg_about.h"
#include "control/services/common/message_box.h"
#include "platform/files/tests/test_folder.h"
#include "platform/registry/registry.h"
#include "platform/testing/eventually.h"
#include "ui/controls/control_id.h"

namespace fs = std::filesystem;

namespace about_test {

// Counts the messages instead of showing them, so a test can prove that nothing was said. The
// comma expression increments first, then returns IDOK.
struct RecordingPresenter : shell::MessagePresenter {
    int shown = 0;
    int show(const std::string&, unsigned, unsigned) override { return ++shown, shell::IDOK; }
};

class AboutTest : public ::testing::Test {
protected:
    // The machine-wide registry is redirected into the temporary folder, so entries on the
    // computer running the tests cannot change the result.
    void SetUp() override {
        platform::set_registry_folder(platform::RegistryRoot::LocalMachine, folder.path() / "registry");
        shell::set_message_presenter(&presenter);
    }
    // The presenter is a member of the fixture; its pointer has to be withdrawn before the fixture
    // is destroyed.
    void TearDown() override {
        shell::set_message_presenter(nullptr);
        platform::set_registry_folder(platform::RegistryRoot::LocalMachine, {});
    }
    platform::test::TempFolder folder;
    RecordingPresenter presenter;
};

TEST_F(AboutTest, ShowsTitleAndVersionOrSaysTheVersionIsUnknown) {
    EXPECT_EQ(about_version_text(""), "Unknown Version!");
    EXPECT_EQ(about_version_text("2.4.0.1"), "Version 2.4.0.1");
    CDlgAbout about("Brennic for Corvane CNC", "", nullptr);
    // isVisible reports false for every child of a window that is not shown, so the check on
    // IDC_DETAILS means something only after this.
    about.show();
    EXPECT_EQ(ui::find_control_as<QLabel>(&about, CDlgAbout::IDC_TITLE)->text(), "Brennic for Corvane CNC");
    EXPECT_EQ(ui::find_control_as<QLabel>(&about, CDlgAbout::IDC_VERSION)->text(), "Unknown Version!");
    EXPECT_FALSE(ui::find_control_as<QLabel>(&about, CDlgAbout::IDC_LINK)->text().isEmpty());
    EXPECT_FALSE(ui::find_control(&about, CDlgAbout::IDC_DETAILS)->isVisible());
}

TEST_F(AboutTest, SystemInfoDoesNothingSilentlyWithoutTheProgram) {
    std::string path;
    // The redirected registry is still empty, so there is no path to find.
    EXPECT_FALSE(find_msinfo_path(path));
    CDlgAbout about("Title", "1.0", nullptr);
    about.OnSystemInfo();
    // Named but missing on disk: still nothing.
    platform::RegistryKey(platform::RegistryRoot::LocalMachine, "Software\\Microsoft\\Shared Tools\\MSInfo")
        .SetString("Path", (folder.path() / "missing.exe").string());
    // Now the registry holds a path, but no file is there.
    about.OnSystemInfo();
    EXPECT_EQ(presenter.shown, 0);
}

TEST_F(AboutTest, SystemInfoStartsTheProgramTheRegistryNames) {
    const fs::path tools = folder.path() / "tools";
    fs::create_directories(tools);
    // The script creates this file when it runs, so its existence proves the start.
    const fs::path marker = folder.path() / "started";
    const fs::path program = tools / "MSInfo32.exe";
    std::ofstream(program) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    // The script needs the execute permission to be started as a program.
    fs::permissions(program, fs::perms::owner_all);
    // The second registry value: a folder, the program's name added.
    platform::RegistryKey(platform::RegistryRoot::LocalMachine, "Software\\Microsoft\\Shared Tools Location")
        .SetString("MSInfo", tools.string());
    std::string path;
    ASSERT_TRUE(find_msinfo_path(path));
    // The registry gave only the folder, so equality shows that the file name was appended.
    EXPECT_EQ(fs::path(path), program);
    CDlgAbout about("Title", "1.0", nullptr);
    about.OnSystemInfo();
    // The script runs in its own process and may finish after OnSystemInfo has returned, so the
    // marker is polled for.
    EXPECT_TRUE(platform::testing::eventually([&] { return fs::exists(marker); }));
    EXPECT_EQ(presenter.shown, 0);
}

}  // namespace about_test
