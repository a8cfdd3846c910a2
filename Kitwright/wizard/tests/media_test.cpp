/*
 * Tests the install CD, the install image lookup and the regenerate dialog on a temporary tree,
 * with no real drive or folder window. The fixture puts a simulated CD bus in place, and a test
 * that needs a folder chosen sets its own browser callback. Both settings outlast a test object,
 * so TearDown resets them.
 */
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "Kitwright/cdwriter/burner.h"
#include "Kitwright/core/tests/archive_fixture.h"
#include "Kitwright/wizard/kit_dialogs.h"
#include "Kitwright/wizard/media.h"
#include "hwsim/cdwriter/simulated_drive.h"

namespace kitwright {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveFixture;
using testing::TempTree;

// A finished archive of the sample platform, an install image, floppy A on
// a temporary folder and the CD writer's simulated drive.
class Media : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before the tree is used.
        if (HasFatalFailure()) return;
        TempTree::write_to(tree.path("image/Setup.exe"), "setup");
        TempTree::write_to(tree.path("image/Data/core.cab"), "cab");
        auto bus = std::make_shared<hwsim::SimulatedBus>();
        drive = std::make_shared<hwsim::SimulatedDrive>();
        bus->attach("simulated0", drive);
        use_cd_bus(bus);
    }
    void TearDown() override {
        use_cd_bus(nullptr);
        // The browsers set by the tests capture their locals by reference; those are gone by now,
        // so the callback must not stay installed.
        set_folder_browser({});
    }
    std::shared_ptr<hwsim::SimulatedDrive> drive;
};

TEST_F(Media, TheInstallCdCarriesTheImageAndThePackageOnTheWritersDrive) {
    const std::vector<char> letters = writer_drive_letters();
    ASSERT_EQ(letters.size(), 1u);
    app().Settings().WriteString("PlatformImages", "KitMill3", tree.path("image").c_str());
    NoProgress progress;
    EXPECT_EQ(build_install_cd(app(), archive(), letters[0], false, progress, nullptr), 0);
    EXPECT_TRUE(messages.saw("CD Image Written"));
    EXPECT_EQ(drive->disc().sessions.size(), 1u);
    // Image files and package files must meet in one CDTmp folder, with Machine.MCI one level down
    // in ConfigDisk.
    for (const char* file :
         {"CDTmp/Setup.exe", "CDTmp/Data/core.cab", "CDTmp/Machine.mcf", "CDTmp/ConfigDisk/Machine.MCI"})
        EXPECT_TRUE(fs::exists(prog() + file)) << file;
}

TEST_F(Media, AnImageNeverLocatedIsAskedForAndKeptForNextTime) {
    set_folder_browser([&](std::string& path, QWidget*, const std::string& title,
                           const std::function<bool(const std::string&)>& accept) {
        EXPECT_EQ(title, "Select Install Image");
        // The accept callback is tried first on a folder that is no install image, which it must
        // refuse, then on the real one.
        EXPECT_FALSE(accept(tree.path("floppy") + "/"));
        path = tree.path("image") + "/";
        return accept(path);
    });
    std::string image;
    EXPECT_TRUE(GetInstallImage(app(), "KitMill3", image, nullptr));
    EXPECT_EQ(image, tree.path("image") + "/");
    EXPECT_EQ(app().Settings().GetString("PlatformImages", "KitMill3", ""), image);
}

TEST_F(Media, RegeneratingFromAnArchiveOutsideTheRootReadsTheChosenFolder) {
    fs::create_directories(tree.path("elsewhere"));
    fs::copy(archive(), tree.path("elsewhere/123-11AA-1234"), fs::copy_options::recursive);
    // The copy gets contents of its own, so the text on the floppy at the end shows which of the
    // two archives was read.
    TempTree::write_to(tree.path("elsewhere/123-11AA-1234/Machine.mcf"), "[Settings]\nSN=chosen\n");
    set_folder_browser(
        [&](std::string& path, QWidget*, const std::string&, const std::function<bool(const std::string&)>& accept) {
            path = tree.path("elsewhere/123-11AA-1234") + "/";
            return accept(path);
        });
    CDlgRegen dialog(app(), {});
    ASSERT_TRUE(dialog.Open());
    // The dialog was given no serial number; it has to take the name of the chosen folder, despite
    // the trailing slash.
    EXPECT_EQ(dialog.Serial()->text(), "123-11AA-1234");
    dialog.OnGenerate();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.saw("Configuration Disk Created from Archive"));
    EXPECT_EQ(TempTree::read(tree.path("floppy/Machine.mcf")), "[Settings]\nSN=chosen\n");
}

// The folder browser opens before the regenerate dialog shows: it stands
// over the window the dialog was opened from, or over the screen.
TEST_F(Media, TheArchiveBrowserStandsOverAShownWindow) {
    QWidget wizard;
    wizard.show();
    for (QWidget* parent : {&wizard, static_cast<QWidget*>(nullptr)}) {
        // Preset to the window, so the round with a null parent passes only if the browser was
        // really handed null; in the other round `called` gives the proof.
        QWidget* asked = &wizard;
        bool called = false;
        set_folder_browser(
            [&](std::string&, QWidget* owner, const std::string&, const std::function<bool(const std::string&)>&) {
                asked = owner;
                called = true;
                return false;
            });
        CDlgRegen dialog(app(), {}, parent);
        EXPECT_FALSE(dialog.Open());
        ASSERT_TRUE(called);
        EXPECT_EQ(asked, parent) << "a hidden dialog is no owner";
    }
}

TEST_F(Media, RegeneratingASerialNumberReadsTheRootsArchive) {
    // With a serial number given, Open has to succeed although this test sets no folder browser.
    CDlgRegen dialog(app(), "123-11AA-1234");
    ASSERT_TRUE(dialog.Open());
    dialog.OnGenerate();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(fs::exists(tree.path("floppy/Machine.MCI")));
}

}  // namespace
}  // namespace kitwright
