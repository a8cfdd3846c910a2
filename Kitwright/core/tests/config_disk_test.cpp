/*
 * Runs the configuration disk writer against a temporary folder posing as floppy A. Each test
 * starts from the archive the fixture built, alters the manifest, the drive setting or the
 * scripted answers, and then writes. It judges the outcome by the returned code, the messages
 * shown and the files left on the disk. Answers must be queued before the write, because the
 * writer takes them while it runs.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Kitwright/core/config_disk.h"
#include "Kitwright/core/tests/archive_fixture.h"

namespace kitwright {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveFixture;
using testing::TempTree;

// A built archive and floppy A mounted on a temporary folder.
class ConfigDisk : public ArchiveFixture {
protected:
    // The target is looked up again on each call, so a test can change the Drives setting between
    // writes. The lower-case letter must lead to the folder stored under "A".
    long write(const std::string& archive) {
        NoProgress none;
        return write_config_disk(app(), archive, floppy_target(app(), 'a'), false, none);
    }
    std::string disk(const std::string& file = {}) const { return tree.path("floppy") + "/" + file; }
};

TEST_F(ConfigDisk, CopiesTheManifestFilesAndStampsTheArchive) {
    ASSERT_EQ(write(archive()), 0);
    for (const char* file : {"Machine.MCI", "Machine.mcf", "Options/KitSimCtl.ini"})
        EXPECT_TRUE(fs::exists(disk(file)));
    EXPECT_FALSE(fs::exists(disk("libMivoCfg.so")));  // no component update in the program folder
    // Opened only after the write, and from the archive rather than the disk, because the date
    // stamps belong to the archive.
    const platform::ProfileFile manifest((archive() + "Manifest.ini").c_str());
    EXPECT_FALSE(manifest.GetString("Details", "LastConfigDiskDate", "").empty());
    EXPECT_FALSE(manifest.GetString("Details", "LastConfigDiskTime64", "").empty());
}

TEST_F(ConfigDisk, AFullDiskIsErasedOnYesAndSkippedOnNoThenCancel) {
    TempTree::write_to(disk("old/stale.txt"), "x");
    // Answers are used in order: No declines the erasing, Cancel then ends the run with 1, and the
    // old file must survive.
    messages.answers = {shell::IDNO, shell::IDCANCEL};
    EXPECT_EQ(write(archive()), 1);
    EXPECT_TRUE(fs::exists(disk("old/stale.txt")));
    messages.answers = {shell::IDYES};
    EXPECT_EQ(write(archive()), 0);
    EXPECT_FALSE(fs::exists(disk("old")));
    EXPECT_TRUE(fs::exists(tree.path("floppy")));  // the mount point itself stays
}

TEST_F(ConfigDisk, AnEmptyManifestOrAnUnmountedDriveTouchesNothing) {
    // This manifest has no [Files] section, so there is nothing to copy and the write fails before
    // it needs a disk.
    TempTree::write_to(archive() + "Manifest.ini", "[Details]\nSN=123-11AA-1234\n");
    EXPECT_EQ(write(archive()), platform::com::E_INVALIDARG);
    EXPECT_TRUE(messages.saw("Archive Manifest Missing or Empty (No Files to copy)"));

    app().Settings().WriteString("Drives", "A", tree.path("not-mounted").c_str());
    // With one file listed the writer gets past the empty-manifest check and reaches the drive,
    // whose folder does not exist.
    TempTree::write_to(archive() + "Manifest.ini", "[Files]\nCount=1\nFile0=Machine.mcf\n");
    messages.answers = {shell::IDCANCEL};
    EXPECT_EQ(write(archive()), platform::com::E_FAIL);
    EXPECT_TRUE(messages.saw("Insert Disk into Drive A"));
    EXPECT_FALSE(fs::exists(tree.path("not-mounted")));
}

// Without a folder for the letter no disk can ever be inserted: the writer
// says where to set it instead of asking for a disk again and again.
TEST_F(ConfigDisk, ADriveWithoutAFolderNamesWhereToSetIt) {
    TempTree::write_to(archive() + "Manifest.ini", "[Files]\nCount=1\nFile0=Machine.mcf\n");
    app().Settings().WriteString("Drives", "A", "");
    // Enough answers for three prompts; the test checks which text was shown, not how often.
    messages.answers = {shell::IDOK, shell::IDOK, shell::IDCANCEL};
    EXPECT_EQ(write(archive()), platform::com::E_FAIL);
    EXPECT_FALSE(messages.saw("Insert Disk into Drive A"));
    EXPECT_TRUE(
        messages.saw("No folder is set for Drive A.\nName the folder the disk is mounted on as A= in the "
                     "[Drives] section of " +
                     app().Settings().GetPath() + "."));
}

TEST_F(ConfigDisk, OnlyAConfiguredMountPointAwayFromTheSystemsFoldersMayBeErased) {
    const std::vector<std::string> guarded = {prog(), tree.path("user")};
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/root";
    const struct {
        std::string root;
        bool erasable;
    } cases[] = {
        {tree.path("floppy"), true},  {"/", false}, {home, false}, {prog(), false},
        {prog() + "+KitMill3", true},  // below the program folder, and configured
        {tree.path(""), false},        // above the program folder
        {tree.path("other"), false},   // not configured
    };
    for (const auto& c : cases) {
        // Each root is put on its own allowed list, so "/", the home folder and the program folder
        // are refused for what they are and not for being unconfigured. Only "other" is checked
        // against a list that lacks it.
        const std::vector<std::string> allowed = {c.root == tree.path("other") ? tree.path("floppy") : c.root};
        EXPECT_EQ(may_erase_root(c.root, allowed, guarded), c.erasable) << c.root;
    }
    // A disk whose folder is the program folder is never wiped, even when configured.
    app().Settings().WriteString("Drives", "A", prog().c_str());
    EXPECT_FALSE(floppy_target(app(), 'A').erasable);
}

TEST_F(ConfigDisk, RegeneratingReadsTheChosenArchiveNotTheRootsNamesake) {
    fs::create_directories(tree.path("elsewhere"));
    fs::copy(archive(), tree.path("elsewhere/123-11AA-1234"), fs::copy_options::recursive);
    // Both folders carry the same serial number, so the changed content is what tells which of the
    // two was read.
    TempTree::write_to(tree.path("elsewhere/123-11AA-1234/Machine.mcf"), "[Settings]\nSN=chosen\n");
    const ChosenArchive chosen = archive_from_selection(tree.path("elsewhere/123-11AA-1234"));
    EXPECT_EQ(chosen.serial_number, "123-11AA-1234");
    ASSERT_EQ(write(chosen.folder), 0);
    EXPECT_EQ(TempTree::read(disk("Machine.mcf")), "[Settings]\nSN=chosen\n");
    // The Options folder on the disk just written is no archive, and choosing it gives an empty
    // folder.
    EXPECT_TRUE(archive_from_selection(tree.path("floppy/Options")).folder.empty());
}

}  // namespace
}  // namespace kitwright
