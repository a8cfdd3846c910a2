/*
 * Tests the wizard's logic without its windows: starting up, choosing a platform, serving the
 * required option groups, and listing the options that can still be offered. The page objects work
 * on the option manager that the application holds, so on_platform() comes first wherever a page
 * is tested. Selecting a platform again replaces that manager, and the last test checks that the
 * list notices. The suites are aliases of one fixture, which only gives them separate names in the
 * test report.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Kitwright/core/made_available.h"
#include "Kitwright/core/required_options.h"
#include "Kitwright/core/tests/kit_fixture.h"

namespace kitwright {
namespace {

using testing::KitFixture;

using StartUp = KitFixture;

TEST_F(StartUp, FindsTheSamplePlatformAndFallsBackFromAMissingArchiveRoot) {
    // Written before Start(), which checks the root and falls back to the program folder.
    app().Settings().WriteString("Settings", "ArchiveRoot", "/no/such/folder");
    ASSERT_TRUE(app().Start());
    EXPECT_TRUE(messages.saw("Archive Root Directory is Invalid.  Using application directory as Root."));
    EXPECT_EQ(app().archive_root, prog());
    ASSERT_EQ(app().Platforms().size(), 1u);
    EXPECT_EQ(app().Platforms()[0].name, "KitMill3");
    EXPECT_EQ(app().Platforms()[0].friendly_name, "Kit Training Mill");
    EXPECT_EQ(app().Platforms()[0].model, "KitMill3");
}

TEST_F(StartUp, AManagerThatCannotBeMadeEndsWithTheMatchingMessage) {
    for (const auto& [code, text] :
         {std::pair{platform::com::E_FAIL, "Error initializing Option List."},
          std::pair{platform::com::E_NOINTERFACE, "Error creating Option Manager object."}}) {
        messages.shown.clear();
        // The third member makes the option manager; here it only returns the failure code. The
        // code is copied into the lambda by name because C++17 does not allow capturing a
        // structured binding directly.
        CKitwrightApp failing({prog(), {}, [code = code](OptionMgrPtr*) { return code; }});
        EXPECT_FALSE(failing.Start());
        EXPECT_TRUE(messages.saw(text)) << text;
    }
}

TEST_F(StartUp, SelectPlatformWritesAnEmptyBaseFileAndLoadsTheOptions) {
    on_platform();
    std::ifstream in(platform_folder() + "_Machine.mcf");
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "[Options]");
    // The platform's own option and five others.
    EXPECT_EQ(option_count(app().Manager()), 6);
    EXPECT_TRUE(app().HasInstalledOptionInGroup("PLATFORM"));
}

using RequiredGroups = KitFixture;

TEST_F(RequiredGroups, AskedOneAtATimeUntilServed) {
    on_platform();
    RequiredOptions page(app().Manager());
    EXPECT_FALSE(page.AreRequirementsMet());
    EXPECT_EQ(page.OpenGroup(), "Controller");
    const auto candidates = page.Candidates();
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].friendly_name, "Simulated controller");
    // Choose() takes the option's index as given by the candidate, not its position in the
    // candidate list.
    EXPECT_TRUE(page.Choose(candidates[0].index));
    EXPECT_TRUE(page.AreRequirementsMet());
}

TEST_F(RequiredGroups, AnOptionOfAServedGroupIsRefusedWithTheMessage) {
    on_platform();
    // Installed before the page is made, so the Controller group is already served and a second
    // controller must be refused.
    install("KitStepCtl");
    RequiredOptions page(app().Manager());
    EXPECT_TRUE(page.AreRequirementsMet());  // no open group: the page never shows
    std::shared_ptr<platform::com::IUnknown> found;
    app().Manager().FindOption("KitSimCtl", &found);
    EXPECT_FALSE(page.CheckSelectionConflicts(platform::com::query<mivocfg::IMivoOptionObj>(found)));
    EXPECT_TRUE(
        messages.saw("'Simulated controller' in not a valid selection.  The 'Stepper controller' option "
                     "already satisfies the 'Controller' requirement."));
}

using MadeAvailable = KitFixture;

TEST_F(MadeAvailable, InstalledOptionsLeaveTheListAndANewManagerRebuildsIt) {
    on_platform();
    MadeAvailableList list;
    list.Activate(app().ManagerPtr());
    // Six options are loaded, but the platform's own is already installed and so is not offered.
    ASSERT_EQ(list.Entries().size(), 5u);
    list.CheckAll(true);
    install("KitLSComp");
    // Same manager as before: the newly installed option drops out, leaving four, and the others
    // keep their ticks.
    list.Activate(app().ManagerPtr());
    EXPECT_EQ(list.Entries().size(), 4u);
    EXPECT_TRUE(list.Entries()[0].ticked);  // ticks survive

    // Back to the machine-type page: a new manager whose options differ.
    std::remove((platform_folder() + "Options/KitProbe.mop").c_str());
    // The new manager no longer finds the removed option, and KitLSComp is back because its
    // installation was made in the old manager only. Five less one gives four, all without ticks.
    ASSERT_EQ(app().SelectPlatform(platform_folder()), 0);
    app().Manager().put_Platform("KitMill3");
    list.Activate(app().ManagerPtr());
    std::vector<std::string> names;
    for (const auto& entry : list.Entries()) {
        names.push_back(entry.friendly_name);
        EXPECT_FALSE(entry.ticked);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Feed settings", "Lead-screw compensation", "Simulated controller",
                                               "Stepper controller"}));
    // Entry 1 is "Lead-screw compensation" in the order just checked; TickedNames() returns its
    // option name, not the friendly one.
    list.Entries()[1].ticked = true;
    EXPECT_EQ(list.TickedNames(), std::vector<std::string>{"KitLSComp"});
}

}  // namespace
}  // namespace kitwright
