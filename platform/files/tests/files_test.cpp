/*
 * Runs the path, lookup, permission and atomic-write helpers against a real file system. Tests
 * that need files build them in a TempFolder of their own, call the helper and compare its result
 * or the bytes left on disk, so they share no files. A few change state of the whole process
 * instead: the current directory, the umask or the before-rename hook. They put it back right
 * after the call, ahead of any ASSERT that could leave the test early. Several cases need a file
 * system that keeps names differing only in case apart.
 */
#include "platform/files/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/files_testing.h"
#include "platform/files/tests/test_folder.h"

namespace fs = std::filesystem;
using platform::test::folder_names;
using platform::test::read_bytes;
using platform::test::TempFolder;
using platform::test::write_bytes;

namespace platform {
namespace {

// The mask drops the file type bits, so a regular file with st_mode 0100640 compares as plain
// 0640. When stat fails, the zeroed struct gives 0 and the test is marked as failed.
mode_t mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

TEST(Separators, BackslashesBecomeSlashes) {
    EXPECT_EQ(from_windows_path("Data\\+Mill\\#123\\MACHINE.MCF"), "Data/+Mill/#123/MACHINE.MCF");
    EXPECT_EQ(from_windows_path("plain/path"), "plain/path");
}

TEST(Separators, TrailingSeparator) {
    EXPECT_EQ(add_trailing_separator(""), "/");
    EXPECT_EQ(add_trailing_separator("/opt/mivo"), "/opt/mivo/");
    EXPECT_EQ(add_trailing_separator("/opt/mivo/"), "/opt/mivo/");
    EXPECT_TRUE(has_trailing_separator("a/"));
    EXPECT_FALSE(has_trailing_separator("a"));
    EXPECT_FALSE(has_trailing_separator(""));
}

TEST(Separators, EqualsNoCase) {
    EXPECT_TRUE(equals_nocase("Machine.COD", "machine.cod"));
    // One name is the start of the other, so comparing only up to the shorter length would wrongly
    // accept them.
    EXPECT_FALSE(equals_nocase("machine.cod", "machine.co"));
    // The second bytes, 0x84 and 0xA4, differ by 0x20 just as 'A' and 'a' do. Folding by that bit
    // without checking for a letter first would make them equal.
    EXPECT_FALSE(equals_nocase("\xC3\x84", "\xC3\xA4"));  // only ASCII folds
}

TEST(NoCaseLookup, FindsWindowsSpelling) {
    TempFolder dir;
    fs::create_directories(dir / "+mill/#123");
    write_bytes(dir / "+mill/#123/machine.cod", "x");
    write_bytes(dir / "+mill/#123/machine.mcf", "y");

    auto found = find_path_nocase(dir.path() / "+Mill/#123/Machine.COD");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, dir.path() / "+mill/#123/machine.cod");
    found = find_path_nocase(dir.path() / "+MILL/#123/MACHINE.MCF");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, dir.path() / "+mill/#123/machine.mcf");
    EXPECT_FALSE(find_path_nocase(dir.path() / "+mill/#123/MACHINE.INI"));
    // A folder without a match ends the lookup, even though the rest of the path exists under
    // "+mill".
    EXPECT_FALSE(find_path_nocase(dir.path() / "+lathe/#123/machine.cod"));
    EXPECT_FALSE(find_path_nocase(""));
}

TEST(NoCaseLookup, ExactMatchPreferredThenFirstByName) {
    TempFolder dir;
    write_bytes(dir / "Foo.ini", "1");
    write_bytes(dir / "foo.ini", "2");
    // Both spellings exist, so each exact request must return its own file. Taking the first match
    // without case would return "Foo.ini" for "foo.ini" too.
    EXPECT_EQ(*find_path_nocase(dir / "foo.ini"), dir / "foo.ini");
    EXPECT_EQ(*find_path_nocase(dir / "Foo.ini"), dir / "Foo.ini");
    EXPECT_EQ(*find_path_nocase(dir / "FOO.INI"), dir / "Foo.ini");  // "Foo.ini" < "foo.ini"
}

TEST(NoCaseLookup, FoldersAndTrailingSeparator) {
    TempFolder dir;
    fs::create_directories(dir / "Samples/Mill");
    auto found = find_path_nocase(dir.path().string() + "/SAMPLES/mill/");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->string(), dir.path().string() + "/Samples/Mill/");
}

TEST(NoCaseLookup, RelativePathsStayRelative) {
    TempFolder dir;
    fs::create_directories(dir / "Cfg");
    write_bytes(dir / "Cfg/app.ini", "");
    // The current directory belongs to the whole process. It is restored before the ASSERT lines,
    // since a failing one returns at once and would leave later tests inside a removed folder.
    const fs::path old = fs::current_path();
    fs::current_path(dir.path());
    auto found = find_path_nocase("cfg/APP.INI");
    // Each named component is looked up where the path has led so far: "CFG" becomes "Cfg", ".."
    // steps back up, "cfg" becomes "Cfg" again. The dots stay in the result instead of being
    // collapsed.
    auto dotted = find_path_nocase("./CFG/../cfg/App.Ini");
    fs::current_path(old);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, fs::path("Cfg/app.ini"));
    ASSERT_TRUE(dotted);
    EXPECT_EQ(*dotted, fs::path("./Cfg/../Cfg/app.ini"));
}

TEST(NoCaseLookup, ResolveKeepsMissingTail) {
    TempFolder dir;
    fs::create_directories(dir / "Data");
    write_bytes(dir / "Data/machine.ini", "");
    EXPECT_EQ(resolve_path_nocase(dir / "DATA/MACHINE.INI"), dir / "Data/machine.ini");
    // "DATA" is found as "Data", but nothing in it matches "New.ini", so that part keeps the given
    // spelling. In the next case the lookup stops at "Sub" and "Sub/New.ini" is appended whole.
    EXPECT_EQ(resolve_path_nocase(dir / "DATA/New.ini"), dir / "Data/New.ini");
    EXPECT_EQ(resolve_path_nocase(dir / "DATA/Sub/New.ini"), dir / "Data/Sub/New.ini");
    EXPECT_EQ(resolve_windows_path(dir.path().string() + "\\data\\Machine.Ini"), dir / "Data/machine.ini");
}

TEST(SameFilePath, CaseCountsAsTheFileSystemCountsIt) {
    TempFolder dir;
    write_bytes(dir / "rec.nc", "G0 X1\n");
    write_bytes(dir / "REC.NC", "G0 X2\n");
    fs::create_directories(dir / "sub");
    fs::create_symlink(dir / "rec.nc", dir / "link.nc");
    const std::string root = dir.path().string();
    struct Case {
        std::string a, b;
        bool same;
    };
    // The pairs with existing files test identity on disk, through ".." and a link. The "new.nc"
    // pairs have no file to compare, so the normalised text decides and case counts.
    const Case cases[] = {
        {root + "/rec.nc", root + "/rec.nc", true},
        {root + "/rec.nc", root + "/REC.NC", false},  // two files on disk
        {root + "/rec.nc", root + "/sub/../rec.nc", true},
        {root + "/rec.nc", root + "/./rec.nc", true},
        {root + "/link.nc", root + "/rec.nc", true},
        {root + "/new.nc", root + "/sub/../new.nc", true},  // neither exists yet
        {root + "/new.nc", root + "/NEW.NC", false},
        {root + "/sub/", root + "/sub", true},
        {root + "/rec.nc", root + "/missing.nc", false},
        {"", "", false},
        {root + "/rec.nc", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(same_file_path(c.a, c.b), c.same) << c.a << " | " << c.b;
}

TEST(PathWithinFolder, BelowTheFolderOrItselfOnly) {
    TempFolder dir;
    const std::string root = dir.path().string();
    fs::create_directories(root + "/data/+Mill/#1");
    fs::create_directories(root + "/elsewhere");
    // The link lies outside "data" but points into it, so only resolving links can place
    // "elsewhere/linked/#1" below "data".
    fs::create_directory_symlink(root + "/data/+Mill", root + "/elsewhere/linked");
    struct Case {
        std::string path, folder;
        bool within;
    } cases[] = {
        {root + "/data/+Mill/#1/", root + "/data/", true},
        {root + "/data", root + "/data/", true},
        {root + "/data/+Mill/../+Mill/#1", root + "/data", true},
        {root + "/elsewhere/linked/#1", root + "/data", true},  // a link into the folder
        {root + "/database/+Mill", root + "/data", false},      // a longer name is no subfolder
        {root + "/elsewhere/+Mill/#1", root + "/data", false},
        {root + "/data/../elsewhere", root + "/data", false},
        {"", root, false},
        {root, "", false},
    };
    // The text "/database" starts with "/data", so the comparison has to go by whole components,
    // not by characters.
    for (const Case& c : cases)
        EXPECT_EQ(path_within_folder(c.path, c.folder), c.within) << c.path << " in " << c.folder;
}

TEST(Existence, FilesAndFolders) {
    TempFolder dir;
    write_bytes(dir / "f.txt", "x");
    EXPECT_TRUE(file_exists(dir / "f.txt"));
    EXPECT_TRUE(file_exists(dir.path()));
    EXPECT_FALSE(file_exists(dir / "missing"));
    EXPECT_FALSE(file_exists(""));
    EXPECT_TRUE(directory_exists(dir.path()));
    EXPECT_FALSE(directory_exists(dir / "f.txt"));
    EXPECT_TRUE(regular_file_exists(dir / "f.txt"));
    EXPECT_FALSE(regular_file_exists(dir.path()));
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_FALSE(file_exists(dir / "dangling"));
}

TEST(Folders, CreateWholePathInOrder) {
    TempFolder dir;
    const fs::path deep = dir / "a/b/c";
    // Creating "c" alone fails because "a/b" is missing, and this call must not create the folders
    // above it.
    EXPECT_FALSE(ensure_directory(deep));  // one level only
    EXPECT_TRUE(create_directory_path(deep));
    EXPECT_TRUE(directory_exists(dir / "a"));
    EXPECT_TRUE(directory_exists(deep));
    EXPECT_TRUE(create_directory_path(deep));  // already there
    EXPECT_TRUE(ensure_directory(deep));
    write_bytes(dir / "file", "");
    // A regular file stands where a folder is needed, so the path cannot be completed and the file
    // is not replaced.
    EXPECT_FALSE(create_directory_path(dir / "file/sub"));
    EXPECT_FALSE(create_directory_path(""));
}

TEST(ReadOnly, ClearedOnce) {
    TempFolder dir;
    const fs::path file = dir / "ro.ini";
    write_bytes(file, "x");
    EXPECT_FALSE(is_read_only(file));
    // The result tells whether a permission was changed, not whether the file is writable now. An
    // already writable file therefore gives false, as does the second call below.
    EXPECT_FALSE(clear_read_only(file));  // nothing to clear
    ASSERT_TRUE(set_read_only(file));
    EXPECT_TRUE(is_read_only(file));
    EXPECT_TRUE(clear_read_only(file));
    EXPECT_FALSE(is_read_only(file));
    EXPECT_FALSE(clear_read_only(file));
    EXPECT_FALSE(clear_read_only(dir / "missing"));
    EXPECT_FALSE(is_read_only(dir / "missing"));
}

TEST(ReadFile, WholeFileAndErrors) {
    TempFolder dir;
    std::string big(200000, 'q');
    // The NUL byte catches code that treats the content as a C string, which would stop after
    // 12345 of the 200000 bytes.
    big[12345] = '\0';
    write_bytes(dir / "big", big);
    std::string out;
    ASSERT_TRUE(read_file(dir / "big", out));
    EXPECT_EQ(out, big);
    std::error_code ec;
    EXPECT_FALSE(read_file(dir / "missing", out, &ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    // `out` still held the 200000 bytes of the first read, so this shows that a failed read clears
    // it.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(read_file(dir.path(), out, &ec));
    EXPECT_EQ(ec, std::errc::is_a_directory);
}

TEST(AtomicWrite, CreatesAndReplaces) {
    TempFolder dir;
    const fs::path file = dir / "out.ini";
    // An error_code converts to true when it holds an error, so ASSERT_FALSE means here that the
    // write succeeded.
    ASSERT_FALSE(atomic_write_file(file, "first"));
    EXPECT_EQ(read_bytes(file), "first");
    ::chmod(file.c_str(), 0640);
    // The length 7 is needed because a string built from the bare literal would end at the NUL,
    // after "sec".
    ASSERT_FALSE(atomic_write_file(file, std::string("sec\0ond", 7)));
    EXPECT_EQ(read_bytes(file), std::string("sec\0ond", 7));
    EXPECT_EQ(mode_of(file), 0640u);                                           // permissions of the replaced file kept
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"out.ini"});  // no temporary left
}

TEST(AtomicWrite, NewFileFollowsUmask) {
    TempFolder dir;
    // The umask is fixed so the expected mode does not depend on who runs the test: 0666 without
    // the bits of 022 is 0644.
    const mode_t old = ::umask(022);
    const std::error_code ec = atomic_write_file(dir / "new", "x");
    ::umask(old);
    ASSERT_FALSE(ec);
    EXPECT_EQ(mode_of(dir / "new"), 0644u);
}

TEST(AtomicWrite, MissingFolderFailsUnlessAsked) {
    TempFolder dir;
    EXPECT_EQ(atomic_write_file(dir / "no/such/file", "x"), std::errc::no_such_file_or_directory);
    AtomicWriteOptions options;
    options.create_folders = true;
    EXPECT_FALSE(atomic_write_file(dir / "no/such/file", "x", options));
    EXPECT_EQ(read_bytes(dir / "no/such/file"), "x");
    EXPECT_EQ(atomic_write_file(dir.path(), "x"), std::errc::is_a_directory);
}

TEST(AtomicWrite, ReadOnlyTargetRefusedAndKept) {
    TempFolder dir;
    const fs::path file = dir / "ro.ini";
    write_bytes(file, "old");
    ASSERT_TRUE(set_read_only(file));
    EXPECT_EQ(atomic_write_file(file, "new"), std::errc::permission_denied);
    EXPECT_EQ(read_bytes(file), "old");
    AtomicWriteOptions options;
    options.respect_read_only = false;
    // This can succeed without making the file writable first: a rename needs write permission on
    // the folder, not on the file it replaces.
    EXPECT_FALSE(atomic_write_file(file, "new", options));
    EXPECT_EQ(read_bytes(file), "new");
    EXPECT_TRUE(is_read_only(file));  // the attribute stays with the file
}

TEST(AtomicWrite, CrashBeforeRenameLeavesOriginalIntact) {
    TempFolder dir;
    const fs::path file = dir / "machine.ini";
    write_bytes(file, "original");
    fs::path seen_temp;
    // The lambda refers to locals of this test, so it must be removed before they go out of scope.
    // It runs inside atomic_write_file, when the temporary file is complete but the target is
    // still the old one.
    testing::set_before_rename_hook([&](const fs::path& temp, const fs::path& target) {
        seen_temp = temp;
        EXPECT_EQ(target, file);
        EXPECT_EQ(read_bytes(temp), "replacement");  // the new bytes are complete on disk
        return testing::BeforeRename::crash;
    });
    const std::error_code ec = atomic_write_file(file, "replacement");
    testing::set_before_rename_hook(nullptr);
    EXPECT_TRUE(ec);
    EXPECT_EQ(read_bytes(file), "original");
    // The temporary has to be in the target's folder, because a rename cannot replace a file
    // across file systems.
    EXPECT_EQ(seen_temp.parent_path(), dir.path());
    EXPECT_TRUE(file_exists(seen_temp));  // the "crash" left the temporary behind
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means the
    // name has this prefix.
    EXPECT_EQ(seen_temp.filename().string().rfind(".machine.ini.tmp-", 0), 0u);

    // The next write is not disturbed by the stray temporary.
    EXPECT_FALSE(atomic_write_file(file, "after"));
    EXPECT_EQ(read_bytes(file), "after");
}

TEST(AtomicWrite, FailureBeforeRenameCleansUp) {
    TempFolder dir;
    const fs::path file = dir / "a.ini";
    write_bytes(file, "original");
    // Unlike `crash`, `fail` takes the clean-up path, so the folder listing below must show the
    // target alone.
    testing::set_before_rename_hook([](const fs::path&, const fs::path&) { return testing::BeforeRename::fail; });
    const std::error_code ec = atomic_write_file(file, "replacement");
    testing::set_before_rename_hook(nullptr);
    EXPECT_EQ(ec, std::errc::io_error);
    EXPECT_EQ(read_bytes(file), "original");
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"a.ini"});
}

TEST(AtomicWrite, SymlinkIsFollowed) {
    TempFolder dir;
    fs::create_directories(dir / "elsewhere");
    write_bytes(dir / "elsewhere/real", "real");
    fs::create_symlink(dir / "elsewhere/real", dir / "link");
    ASSERT_FALSE(atomic_write_file(dir / "link", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(read_bytes(dir / "elsewhere/real"), "new");
    // The temporary is made beside the real file, not beside the link, so this is the folder to
    // check for leftovers.
    EXPECT_EQ(folder_names(dir / "elsewhere"), std::vector<std::string>{"real"});
}

}  // namespace
}  // namespace platform
