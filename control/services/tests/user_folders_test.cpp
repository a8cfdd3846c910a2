/*
 * Tests how a user's documents and data folders are filled from the installed master data at the
 * first start and after a reinstallation. The fixture builds the system folders, the master tree
 * and a stamped program folder inside one temporary folder. deploy then runs the deployment at a
 * chosen time and returns 1 when data was copied, 0 when there was nothing to do and -1 when the
 * start must end. Whether to copy depends on the program's stamp and the user's own, so tests move
 * these times against each other.
 */
#include <gtest/gtest.h>

#include "control/services/common/wall_clock.h"
#include "control/services/folders/user_folders.h"
#include "control/services/tests/test_files.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"

namespace shell {
namespace {

using testing::read_text;
using testing::write_text;

// The moment of installation in seconds since 1970; the tests give other times as offsets from it.
constexpr std::time_t kInstalled = 1700000000;
constexpr const char* kTitle = "Brennic for Corvane CNC";

class DeployTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::profile_cache_clear();
        system.documents = (root / "home/Documents").string();
        system.app_data = (root / "home/.local/share").string();
        system.common_documents = (root / "srv").string();
        system.common_app_data = (root / "var/lib").string();
        system.common_files = (root / "usr/share").string();
        master = root / "usr/share/Corvane" / kTitle;
        write_text(master / "Documents/Samples/Part1.nc", "G0 X0\n");
        write_text(master / "AppData/+ORVALO/Model.dat", "[Model]\r\nModelName=ORVALO\r\n");
        write_text(master / "AppData/App.ini", "[Settings]\r\n");
        std::filesystem::create_directories(root / "program");
        write_install_stamp((root / "program").string(), kInstalled);
    }
    int deploy(std::time_t now) {
        // The chosen time holds only for this one call; the clock is restored on return.
        ScopedWallClock clock([now] { return now; });
        return deploy_user_data(kTitle, (root / "program").string(), true, system);
    }
    // Where the master's Documents arrive; its AppData goes to the folder given by data().
    std::filesystem::path documents() const { return root / "home/Documents/Corvane" / kTitle; }
    std::filesystem::path data() const { return root / "home/.local/share/Corvane" / kTitle; }

    testing::TempDir root;
    SystemFolders system;
    std::filesystem::path master;
    testing::RecordingPresenter presenter;
};

TEST_F(DeployTest, FirstStartCopiesTheMasterDataAndStampsIt) {
    EXPECT_EQ(deploy(kInstalled + 60), 1);
    EXPECT_EQ(read_text(documents() / "Samples/Part1.nc"), "G0 X0\n");
    EXPECT_TRUE(std::filesystem::exists(data() / "+ORVALO/Model.dat"));
    // The user's stamp holds the time of the deployment, not that of the installation.
    EXPECT_EQ(read_install_stamp(data().string()), kInstalled + 60);
    // The stamp is read-only, yet a later deployment must still be able to replace it, as the next
    // test shows.
    EXPECT_TRUE(platform::is_read_only(data() / "Install.dat"));
    EXPECT_NE(read_text(data() / "Install.dat").find("sTime="), std::string::npos);
    EXPECT_EQ(presenter.texts(), std::vector<std::string>{"The initialization was finished successfully!"});
}

TEST_F(DeployTest, LaterStartsCopyOnlyAfterAReinstallation) {
    ASSERT_EQ(deploy(kInstalled + 60), 1);
    write_text(data() / "App.ini", "[Settings]\r\nMine=1\r\n");
    write_text(data() / "Only.mine", "kept");
    // The user's stamp, +60, is later than the program's, so nothing is copied and the edited
    // App.ini stays.
    EXPECT_EQ(deploy(kInstalled + 120), 0);
    EXPECT_EQ(read_text(data() / "App.ini"), "[Settings]\r\nMine=1\r\n");

    // +200 is later than the user's +60, so the master is copied again. Files it contains are
    // overwritten, losing Mine=1, while files known only to the user remain.
    write_install_stamp((root / "program").string(), kInstalled + 200);  // a new installation
    EXPECT_EQ(deploy(kInstalled + 300), 1);
    EXPECT_EQ(read_text(data() / "App.ini"), "[Settings]\r\n");
    EXPECT_EQ(read_text(data() / "Only.mine"), "kept");
    EXPECT_EQ(read_install_stamp(data().string()), kInstalled + 300);
}

TEST_F(DeployTest, InstallationProblemsEndTheStart) {
    const std::string tail =
        ". Failure to initialize the application.\nThis is usually caused by installation "
        "problems.\nPlease reinstall the software.";
    ASSERT_EQ(deploy(kInstalled + 60), 1);
    presenter.shown.clear();
    EXPECT_EQ(deploy(kInstalled - 60), -1);  // clock set back before the installation
    EXPECT_EQ(presenter.texts().back(), "Error #0001" + tail);

    // Without the user's documents a copy is needed again, and without the master there is nothing
    // to copy from.
    std::filesystem::remove_all(documents());
    std::filesystem::remove_all(master);
    EXPECT_EQ(deploy(kInstalled + 60), -1);
    EXPECT_EQ(presenter.texts().back(), "Error #0002" + tail);

    // An empty path means that the system folder is unknown, which is reported with a message of
    // its own.
    system.documents.clear();
    EXPECT_EQ(deploy(kInstalled + 60), -1);
    EXPECT_EQ(presenter.texts().back(), "Cannot get Corvane Folder!");
}

TEST_F(DeployTest, MasterWithoutDocumentsIsNoError) {
    std::filesystem::remove_all(master / "Documents");
    EXPECT_EQ(deploy(kInstalled + 60), 1);
    EXPECT_TRUE(std::filesystem::is_directory(documents()));
}

TEST_F(DeployTest, CopyTreeReportsAFolderItCannotCreate) {
    // A file occupies the name, so the folder cannot be made. The message is compared only up to
    // "Error #", leaving the number open.
    write_text(root / "dest/Samples", "a file where the folder should go");
    copy_tree((master / "Documents/*.*").string(), (root / "dest").string());
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.texts()[0].rfind("Cannot create " + (root / "dest/Samples").string() + ".\nError #", 0), 0u);

    // The pattern selects by name: *.ini takes App.ini and leaves the +ORVALO folder, while *.*
    // above also takes Samples, which has no dot.
    copy_tree((master / "AppData/*.ini").string(), (root / "only-ini").string());
    EXPECT_TRUE(std::filesystem::exists(root / "only-ini/App.ini"));
    EXPECT_FALSE(std::filesystem::exists(root / "only-ini/+ORVALO"));
}

TEST_F(DeployTest, CommonFoldersForAllUsers) {
    // Neither common folder exists at this point; both are created before the second check.
    EXPECT_EQ(check_common_folders(kTitle, true, system), 0);
    EXPECT_EQ(presenter.texts().back().rfind("Error #0006", 0), 0u);
    std::filesystem::create_directories(root / "srv/Corvane" / kTitle);
    std::filesystem::create_directories(root / "var/lib/Corvane" / kTitle);
    EXPECT_EQ(check_common_folders(kTitle, true, system), 1);
    EXPECT_EQ(get_data_folder(kTitle, true, system), (root / "var/lib/Corvane" / kTitle).string() + "/");
}

TEST(SystemFolders, XdgNamesAndTheMasterBesideTheProgram) {
    // The trailing slash does not count as a level: share is looked for beside bin, not inside it.
    const SystemFolders folders = system_folders("/opt/corvane/bin/");
    EXPECT_EQ(folders.common_files, "/opt/corvane/share");
    EXPECT_FALSE(folders.app_data.empty());
}

}  // namespace
}  // namespace shell
