/*
 * Checks the helpers for comparing, copying, deleting and finding files against real files in a
 * scratch folder. GoogleTest builds a new fixture for each test, so a test starts with an empty
 * tree and no recorded messages, while inside a test later checks often reuse what earlier steps
 * left behind. Outcomes are mostly read back from the disk as well as taken from the return value,
 * and the recording presenter lets the tests check message texts without a dialog.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Kitwright/common/file_copy.h"
#include "Kitwright/common/file_utils.h"
#include "Kitwright/common/tests/temp_tree.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/files/files.h"

namespace fs = std::filesystem;
using kitwright::testing::TempTree;

namespace {

class FileFunctionsTest : public ::testing::Test {
protected:
    TempTree tree;
    shell::testing::RecordingPresenter messages;
};

TEST_F(FileFunctionsTest, CompareTellsEqualSizeAndContentAndUnreadable) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"same", "same", kitwright::kCompareEqual},
        {"", "", kitwright::kCompareEqual},  // empty files could not be mapped once
        {"short", "longer", kitwright::kCompareSizeDiffers},
        {"", "x", kitwright::kCompareSizeDiffers},
        {"abcd", "abce", kitwright::kCompareBytesDiffer},
    };
    for (const auto& c : cases) {
        // Both files are rewritten on each round, so nothing of a longer earlier content may
        // survive; after the loop "a" still holds "abcd" for the two unreadable checks.
        const std::string a = tree.write("a", c.a), b = tree.write("b", c.b);
        EXPECT_EQ(kitwright::compare_files(a, b), c.expected) << '"' << c.a << "\" / \"" << c.b << '"';
    }
    EXPECT_EQ(kitwright::compare_files(tree.path("a"), tree.path("missing")), kitwright::kCompareUnreadable);
    EXPECT_EQ(kitwright::compare_files(tree.path(), tree.path("a")), kitwright::kCompareUnreadable);  // a folder
}

TEST_F(FileFunctionsTest, VerifiedCopyOverReadOnlyAndOfEmptyAndReadOnlySources) {
    const struct {
        const char* name;
        const char* bytes;
        bool source_read_only;
        bool target_read_only;
    } cases[] = {
        {"plain", "content", false, false},
        {"empty", "", false, false},
        {"onto read-only target", "new", false, true},
        {"from read-only source", "kept", true, false},
    };
    for (const auto& c : cases) {
        const std::string source = tree.write(std::string("src-") + c.name, c.bytes);
        // The nine old bytes are longer than any content copied over them, so a copy that did not
        // truncate would leave a tail: "new" would read back as "new bytes".
        const std::string target = tree.write(std::string("dst-") + c.name, "old bytes");
        if (c.source_read_only) platform::set_read_only(source);
        if (c.target_read_only) platform::set_read_only(target);
        ASSERT_TRUE(kitwright::copy_file_verified(source, target)) << c.name;
        EXPECT_EQ(TempTree::read(target), c.bytes) << c.name;
        // The target ends up writable in all four cases: neither its own earlier read-only flag
        // nor that of the source may remain.
        EXPECT_FALSE(platform::is_read_only(target)) << c.name;
    }
    // Asked before the failing copy below, so it covers the four good copies alone.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(kitwright::copy_file_verified(tree.path("missing"), tree.path("dst-plain")));
    EXPECT_EQ(TempTree::read(tree.path("dst-plain")), "content");  // a failed copy leaves the target
}

TEST_F(FileFunctionsTest, VerificationNamesTheTargetThatDiffers) {
    // The two contents have the same length, so only a comparison of the bytes can tell them
    // apart.
    const std::string a = tree.write("a", "one"), b = tree.write("b", "two");
    EXPECT_FALSE(kitwright::verify_copied_file(a, b));
    // Must stop the test on failure, because the next line indexes the first message.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Error verifying file copied:\n->  " + b + "\n\nRetry the operation.");
}

TEST_F(FileFunctionsTest, DeleteTreeRemovesEverythingButWhatLinksPointAt) {
    const std::string outside = tree.write("outside/keep.txt", "keep");
    tree.write("doomed/a.txt", "a");
    tree.write("doomed/.hidden/b.txt", "b");
    const std::string locked = tree.write("doomed/sub/locked.txt", "c");
    platform::set_read_only(locked);
    // The three links cover a folder, a file and a target that does not exist; deletion has to
    // remove each link itself without following it.
    fs::create_directory_symlink(tree.path("outside"), tree.path("doomed/link-to-folder"));
    fs::create_symlink(outside, tree.path("doomed/sub/link-to-file"));
    fs::create_symlink(tree.path("nowhere"), tree.path("doomed/dangling"));
    platform::set_read_only(outside);

    EXPECT_TRUE(kitwright::delete_tree(tree.path("doomed") + "/"));
    // symlink_status looks at the name itself, so a leftover link would also count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree.path("doomed"))));
    EXPECT_EQ(TempTree::read(outside), "keep");
    EXPECT_TRUE(platform::is_read_only(outside));  // a link's target is not made writable
}

TEST_F(FileFunctionsTest, DeleteTreeOfMissingUnlistableAndLinkedFolders) {
    // A folder that is already absent counts as deleted, so callers need not check for it first.
    EXPECT_TRUE(kitwright::delete_tree(tree.path("never-there")));
    const std::string file = tree.write("plain-file", "x");
    EXPECT_FALSE(kitwright::delete_tree(file));  // listing fails for another reason than absence
    EXPECT_TRUE(fs::exists(file));

    tree.write("real/inside.txt", "kept");
    fs::create_directory_symlink(tree.path("real"), tree.path("alias"));
    // Given a link as the root, the deletion removes the link and leaves the folder behind it with
    // its contents.
    EXPECT_TRUE(kitwright::delete_tree(tree.path("alias")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree.path("alias"))));
    EXPECT_EQ(TempTree::read(tree.path("real/inside.txt")), "kept");
}

TEST_F(FileFunctionsTest, MediumRootsStayInPlace) {
    EXPECT_TRUE(kitwright::is_mount_point("/"));
    // On Linux /proc is a mount of its own, and the trailing slash must not hide that. A folder
    // that merely lies on a mounted file system, like the scratch folder below, is no mount point.
    EXPECT_TRUE(kitwright::is_mount_point("/proc/"));
    EXPECT_FALSE(kitwright::is_mount_point(tree.path()));
    tree.write("sub/x", "x");
    EXPECT_FALSE(kitwright::is_mount_point(tree.path("sub")));
}

TEST_F(FileFunctionsTest, FolderPathsAreMadeLevelByLevel) {
    EXPECT_TRUE(kitwright::create_folder_path(tree.path("a/b/c/")));
    EXPECT_TRUE(kitwright::is_folder(tree.path("a/b/c")));
    // The last component is taken as a file name: x and x/y are made, file.txt is not.
    EXPECT_TRUE(kitwright::create_parent_folders(tree.path("x/y/file.txt")));
    EXPECT_TRUE(kitwright::is_folder(tree.path("x/y")));
    EXPECT_FALSE(fs::exists(tree.path("x/y/file.txt")));
    // A regular file in the middle of the path cannot become a folder, so creation fails and the
    // file stays a file.
    const std::string file = tree.write("blocker", "");
    EXPECT_FALSE(kitwright::create_folder_path(file + "/below"));
    EXPECT_FALSE(kitwright::is_folder(file));
}

TEST_F(FileFunctionsTest, PatternsSeeFilesAndVisibleFolders) {
    tree.write("only-hidden/.git/x", "");
    tree.write("with-file/a.MCI", "");
    tree.write("with-folder/sub/x", "");
    // A hidden folder alone does not count as an entry; prepare_medium in config_disk.cpp uses the
    // same call to decide whether a disk is empty.
    EXPECT_FALSE(kitwright::path_has_entries(tree.path("only-hidden/*")));
    // Matching ignores case: "*.mci" finds "a.MCI".
    EXPECT_TRUE(kitwright::path_has_entries(tree.path("with-file/*.mci")));
    EXPECT_FALSE(kitwright::path_has_entries(tree.path("with-file/*.txt")));
    // "*.*" also reports a folder whose name has no dot, unlike a shell pattern.
    EXPECT_TRUE(kitwright::path_has_entries(tree.path("with-folder/*.*")));
    EXPECT_FALSE(kitwright::path_has_entries(tree.path("missing/*.*")));
}

TEST_F(FileFunctionsTest, FolderTreeCopyKeepsTimesAndLinksAndSkipsHiddenFolders) {
    const std::string a = tree.write("src/a.txt", "a");
    tree.write("src/empty.txt", "");
    tree.write("src/sub/deep/b.txt", "b");
    tree.write("src/.svn/meta", "m");
    fs::create_symlink("a.txt", tree.path("src/link"));
    // Two days back is far enough that a copy stamped with the current time could not pass for one
    // that kept the source's time.
    const auto old_time = fs::last_write_time(a) - std::chrono::hours(48);
    fs::last_write_time(a, old_time);

    // The result is 0 for success. The third argument refuses to overwrite existing files, the
    // fourth includes subfolders.
    EXPECT_EQ(kitwright::copy_folder_tree(tree.path("src"), tree.path("dst/new"), false, true), 0);
    EXPECT_EQ(TempTree::read(tree.path("dst/new/sub/deep/b.txt")), "b");
    EXPECT_EQ(TempTree::read(tree.path("dst/new/empty.txt")), "");
    EXPECT_EQ(fs::last_write_time(tree.path("dst/new/a.txt")), old_time);
    // The link is recreated with its relative target text, so in the copy it points at the copied
    // a.txt and not back into the source.
    EXPECT_EQ(fs::read_symlink(tree.path("dst/new/link")), "a.txt");
    EXPECT_FALSE(fs::exists(tree.path("dst/new/.svn")));

    EXPECT_EQ(kitwright::copy_folder_tree(tree.path("src"), tree.path("flat"), false, false), 0);
    EXPECT_FALSE(fs::exists(tree.path("flat/sub")));
}

TEST_F(FileFunctionsTest, FolderTreeCopyFailsOnRefusedMissingOrEmptySource) {
    tree.write("src/a.txt", "new");
    tree.write("src/b.txt", "b");
    tree.write("dst/a.txt", "old");
    // a.txt exists already and overwriting is refused, which makes the whole result 1 although
    // b.txt is still copied.
    EXPECT_EQ(kitwright::copy_folder_tree(tree.path("src"), tree.path("dst"), true, true), 1);
    EXPECT_EQ(TempTree::read(tree.path("dst/a.txt")), "old");
    EXPECT_EQ(TempTree::read(tree.path("dst/b.txt")), "b");  // the copy goes on after a failure
    EXPECT_EQ(kitwright::copy_folder_tree(tree.path("src"), tree.path("dst"), false, true), 0);
    EXPECT_EQ(TempTree::read(tree.path("dst/a.txt")), "new");
    EXPECT_EQ(kitwright::copy_folder_tree(tree.path("missing"), tree.path("dst2"), false, true), 1);
    EXPECT_EQ(kitwright::copy_folder_tree("", tree.path("dst3"), false, true), 1);
}

TEST_F(FileFunctionsTest, LastErrorIsReportedOnlyForAFailure) {
    int error = -1;
    // The first argument is the result of a call where 0 means failure, and it is handed back
    // unchanged. With 7 neither the error variable nor the presenter is touched.
    EXPECT_EQ(kitwright::report_last_error(7, &error), 7);
    EXPECT_EQ(error, -1);
    EXPECT_TRUE(messages.shown.empty());
    errno = ENOENT;
    EXPECT_EQ(kitwright::report_last_error(0, &error), 0);
    EXPECT_EQ(error, ENOENT);
    ASSERT_EQ(messages.shown.size(), 1u);
    // A failed result without an error code has nothing to report, so the count stays at the one
    // message from ENOENT.
    errno = 0;
    EXPECT_EQ(kitwright::report_last_error(0, &error), 0);
    EXPECT_EQ(messages.shown.size(), 1u);
}

}  // namespace
