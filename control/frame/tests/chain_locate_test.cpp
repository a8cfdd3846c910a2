// The operator looking for a chained file that could not be found.
#include <gtest/gtest.h>

#include <deque>

#include "control/frame/chain_locate.h"
#include "control/services/testing/recording_presenter.h"

namespace {

// Scripted answers and scripted file picks drive locate_chained_file without any real window. The
// presenter hands out one button per question and records the question's text; the Chooser plays
// the file dialog through the hooks. Each test then checks the returned flag and how often the
// operator was asked, and most also check the path. The two texts here are compared whole, so they
// must match the shown questions exactly.
constexpr const char* kLookForIt = "Unable to locate specified file. Would you like to look for it?";
constexpr const char* kOtherFile =
    "The selected file is not the one specified by the M20. Use the selected file? (Choose NO to keep looking)";

// The hook captures this, so a Chooser must outlive the hooks it gave out and must not be moved
// while they are in use.
struct Chooser {
    std::deque<std::string> picks;
    std::vector<std::string> titles, initialNames;
    ChainLocateHooks Hooks() {
        ChainLocateHooks hooks;
        hooks.chooseFile = [this](const std::string& title, const std::string& initial) {
            titles.push_back(title);
            initialNames.push_back(initial);
            // An empty name stands for a cancelled dialog, which is also what happens once the
            // picks run out.
            if (picks.empty()) return std::string();
            std::string pick = picks.front();
            picks.pop_front();
            return pick;
        };
        return hooks;
    }
};

TEST(ChainLocate, NoLeavesTheFileUnfoundWithoutADialog) {
    shell::testing::RecordingPresenter presenter;
    presenter.answers = {shell::IDNO};
    Chooser chooser;
    std::string path;
    EXPECT_FALSE(locate_chained_file("PART2.NC", path, chooser.Hooks()));
    EXPECT_EQ(presenter.texts(), std::vector<std::string>{kLookForIt});
    EXPECT_TRUE(chooser.titles.empty());
}

TEST(ChainLocate, TheSoughtNameInAnyCaseIsTakenAtOnce) {
    shell::testing::RecordingPresenter presenter;
    presenter.answers = {shell::IDYES};
    Chooser chooser;
    chooser.picks = {"/cnc/jobs/part2.nc"};
    std::string path;
    ASSERT_TRUE(locate_chained_file("PART2.NC", path, chooser.Hooks()));
    EXPECT_EQ(path, "/cnc/jobs/part2.nc");
    EXPECT_EQ(chooser.titles, std::vector<std::string>{"Locate Chained File"});
    EXPECT_EQ(chooser.initialNames, std::vector<std::string>{"PART2.NC"});
    EXPECT_EQ(presenter.shown.size(), 1u);
}

TEST(ChainLocate, AnotherNameNeedsYesAndNoOpensTheDialogAgain) {
    shell::testing::RecordingPresenter presenter;
    // Yes starts the search, No turns down OTHER.NC and reopens the dialog, Yes accepts THIRD.NC:
    // three questions, two dialogs.
    presenter.answers = {shell::IDYES, shell::IDNO, shell::IDYES};
    Chooser chooser;
    chooser.picks = {"/cnc/OTHER.NC", "/cnc/THIRD.NC"};
    std::string path;
    ASSERT_TRUE(locate_chained_file("PART2.NC", path, chooser.Hooks()));
    EXPECT_EQ(path, "/cnc/THIRD.NC");
    EXPECT_EQ(chooser.titles.size(), 2u);
    EXPECT_EQ(presenter.texts(), (std::vector<std::string>{kLookForIt, kOtherFile, kOtherFile}));
}

TEST(ChainLocate, CancelOrARunThatEndedGivesUp) {
    shell::testing::RecordingPresenter presenter;
    presenter.answers = {shell::IDYES, shell::IDYES};
    Chooser cancelled;
    std::string path;
    EXPECT_FALSE(locate_chained_file("PART2.NC", path, cancelled.Hooks()));  // no pick: cancelled
    EXPECT_EQ(cancelled.titles.size(), 1u);

    Chooser late;
    late.picks = {"/cnc/PART2.NC"};
    ChainLocateHooks hooks = late.Hooks();
    // The pick matches the sought name, so only the ended run can make this attempt fail.
    hooks.runActive = [] { return false; };
    EXPECT_FALSE(locate_chained_file("PART2.NC", path, hooks));
    EXPECT_TRUE(path.empty());
}

}  // namespace
