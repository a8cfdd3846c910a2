/*
 * Tests the rights check, the splitting of parameters, the environment for a standard user,
 * program starts and the account list against real folders and processes. The fixture gives each
 * test its own folder tree and a recorder for message boxes, so warnings are counted instead of
 * shown. Started programs run on their own, so those tests wait for an output file, which the
 * program writes under a temporary name and renames when complete.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "Kitwright/common/admin_rights.h"
#include "Kitwright/common/tests/temp_tree.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/files/writable.h"
#include "platform/testing/eventually.h"

namespace fs = std::filesystem;
using kitwright::testing::TempTree;

namespace {

class AdminRightsTest : public ::testing::Test {
protected:
    // The replaced folder check would otherwise outlive its test, and its lambda refers to that
    // test's local variables.
    void TearDown() override { platform::set_folder_writable_check({}); }
    TempTree tree;
    shell::testing::RecordingPresenter messages;
};

TEST_F(AdminRightsTest, RightsFollowTheFoldersTheUtilityWrites) {
    // None of the levels below the tree exists yet, so the answer for this folder comes from the
    // tree's own folder, the nearest one above it.
    const std::string archive = tree.path("archive"), platforms = tree.path("platforms/not/made/yet");
    fs::create_directory(archive);
    EXPECT_TRUE(kitwright::check_admin_rights("Kitwright", kitwright::kElevationWarning, true, {archive, platforms}));
    EXPECT_TRUE(messages.shown.empty());

    // The archive root belongs to someone else: one warning, and no pass.
    platform::set_folder_writable_check([&](const fs::path& folder) { return folder != archive; });
    EXPECT_FALSE(kitwright::check_admin_rights("Kitwright", kitwright::kElevationWarning, true, {archive, platforms}));
    // Asserted rather than expected, because the next lines read the first message.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Run as Administrator"), std::string::npos);
    EXPECT_NE(messages.shown[0].type & shell::MB_ICONWARNING, 0u);
    EXPECT_FALSE(kitwright::check_admin_rights("Kitloader", "text", false, {archive}));
    // Still the one message from before: without show_warning the check fails silently.
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(AdminRightsTest, ParametersSplitAsWindowsSplitsThem) {
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  a  b ", {"a", "b"}},
        {"\"MivoConfig\" MivoAppMutex", {"MivoConfig", "MivoAppMutex"}},
        {"\"with space/file.mci\" /q", {"with space/file.mci", "/q"}},
        {"\"\"", {""}},
    };
    // Runs of blanks give no empty words, but a pair of quotes with nothing inside gives one. The
    // text is printed on failure to tell which case broke.
    for (const auto& c : cases) EXPECT_EQ(kitwright::split_parameters(c.text), c.words) << c.text;
}

TEST_F(AdminRightsTest, StandardUserGetsItsOwnHomeAndNoneOfRootsSession) {
    const std::vector<std::string> root = {
        "PATH=/usr/bin:/bin",
        "HOME=/root",
        "USER=root",
        "LOGNAME=root",
        "XDG_RUNTIME_DIR=/run/user/0",
        "XDG_CONFIG_HOME=/root/.config",
        "XDG_CACHE_HOME=/home/ada/.cache",
        "XDG_DATA_HOME=/home/adam/.local/share",
        "XDG_CURRENT_DESKTOP=GNOME",
        "SUDO_UID=1000",
    };
    // What stays keeps its order, and the account's three variables follow at the end.
    // "/home/adam/.local/share" begins with the letters of "/home/ada" but lies outside that
    // folder, so XDG_DATA_HOME goes; a plain prefix comparison would keep it. XDG_CURRENT_DESKTOP
    // names no folder and stays.
    EXPECT_EQ(
        kitwright::standard_user_environment(root, "ada", "/home/ada", 1000),
        (std::vector<std::string>{"PATH=/usr/bin:/bin", "XDG_CACHE_HOME=/home/ada/.cache", "XDG_CURRENT_DESKTOP=GNOME",
                                  "SUDO_UID=1000", "HOME=/home/ada", "USER=ada", "LOGNAME=ada"}));
    // A session the user's own (sudo -E) keeps its runtime folder.
    const std::vector<std::string> kept = kitwright::standard_user_environment(
        {"XDG_RUNTIME_DIR=/run/user/1000", "XDG_STATE_HOME"}, "ada", "/home/ada", 1000);
    // The runtime folder ends in the user id 1000 and is kept, while XDG_STATE_HOME, an entry
    // without "=", is dropped.
    EXPECT_EQ(kept, (std::vector<std::string>{"XDG_RUNTIME_DIR=/run/user/1000", "HOME=/home/ada", "USER=ada",
                                              "LOGNAME=ada"}));
}

TEST_F(AdminRightsTest, ProgramForTheInvokingUserRunsAsThatUser) {
    const passwd* nobody = ::getpwnam("nobody");
    // Only root can switch to another account, so the test is skipped for anyone else.
    if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root and the account nobody";
    const char* home = std::getenv("HOME");
    // Copied into a string because setenv below may invalidate the pointer getenv returned.
    const std::optional<std::string> saved_home = home ? std::optional<std::string>(home) : std::nullopt;
    ::setenv("SUDO_UID", std::to_string(nobody->pw_uid).c_str(), 1);
    ::setenv("HOME", "/root", 1);
    // The child runs as "nobody" and has to create its output in a folder that root made.
    fs::permissions(tree.path(), fs::perms::all);
    const std::string out = tree.path("child.txt");
    const bool started = kitwright::run_as_standard_user(
        nullptr, "/bin/sh",
        ("-c \"echo $(id -u) $HOME $USER > " + out + ".tmp; mv " + out + ".tmp " + out + "\"").c_str(),
        tree.path().c_str());
    ::unsetenv("SUDO_UID");
    // The environment is put back before the assertions, since a failing ASSERT leaves the test at
    // once and later tests would see the changed values.
    saved_home ? ::setenv("HOME", saved_home->c_str(), 1) : ::unsetenv("HOME");
    ASSERT_TRUE(started);
    ASSERT_TRUE(platform::testing::eventually([&] { return fs::exists(out); }));
    // The user id shows that the rights were dropped, and the home folder and name show that
    // root's HOME was not passed on.
    EXPECT_EQ(TempTree::read(out),
              std::to_string(nobody->pw_uid) + " " + nobody->pw_dir + " " + nobody->pw_name + "\n");
}

TEST_F(AdminRightsTest, ProgramsStartWithoutAShellInTheirFolder) {
    const std::string out = tree.path("out.txt");
    const std::string script =
        tree.write("tool.sh", "#!/bin/sh\npwd > \"$2.tmp\"; echo \"$1\" >> \"$2.tmp\"; mv \"$2.tmp\" \"$2\"\n");
    // The execute permission makes the script a program to start and not a document for the
    // desktop's opener.
    fs::permissions(script, fs::perms::owner_all);
    fs::create_directory(tree.path("work"));
    // A shell would end the command at ";" and expand "$x"; both reach the script unchanged in its
    // first argument.
    ASSERT_TRUE(
        kitwright::shell_execute_file(nullptr, nullptr, script, "\"a;b $x\" \"" + out + "\"", tree.path("work")));
    ASSERT_TRUE(platform::testing::eventually([&] { return fs::exists(out); }));
    // The script's pwd may print the path with links resolved, so the expected folder is made
    // canonical too.
    EXPECT_EQ(TempTree::read(out), fs::canonical(tree.path("work")).string() + "\na;b $x\n");
    EXPECT_FALSE(kitwright::shell_execute_file(nullptr, nullptr, tree.path("missing-program"), "", ""));
}

TEST_F(AdminRightsTest, ElevationAndAccountsDescribeTheProcess) {
    // Starts at a value that is neither 0 nor 1, so the comparison below also shows that the
    // function wrote it.
    int elevated = -1;
    const kitwright::HRESULT result = kitwright::is_process_elevated(&elevated);
    EXPECT_EQ(result == kitwright::S_OK, ::geteuid() == 0);
    EXPECT_EQ(elevated, ::geteuid() == 0 ? 1 : 0);
    int type = 0;
    EXPECT_EQ(kitwright::get_elevation_type(&type), kitwright::S_OK);
    // type began at 0, below the lowest elevation type, 1, so this fails if nothing was stored.
    EXPECT_GE(type, kitwright::kElevationDefault);
    // Counted apart from the comparison: the order in which a macro's two
    // values are worked out is unspecified.
    std::vector<std::string> names{"stale"};
    const int count = kitwright::enum_user_names(names);
    EXPECT_EQ(count, static_cast<int>(names.size()));
    // The list is replaced, not appended to: the name put in beforehand has to be gone.
    EXPECT_EQ(std::count(names.begin(), names.end(), "stale"), 0);
    for (const auto& name : names) EXPECT_NE(name, "root");
}

}  // namespace
