// Start-up of the import utility: title, data folder, descriptor argument
// and exit code.
#include <gtest/gtest.h>

#include "Kitloader/app/kitloader_app.h"
#include "Kitwright/common/tests/temp_tree.h"

namespace kitloader {
namespace {

using kitwright::testing::TempTree;

// Checks the start-up code without a real dialog: first the helpers for the title and the
// descriptor argument, then a whole run from InitInstance to ExitInstance. In that run a lambda
// stands in for the dialog, records the descriptor and data folder it receives, and returns the
// chosen install result.
TEST(KitloaderApp, ProductTitles) {
    EXPECT_EQ(product_title(false, false), "Brennic for Corvane CNC");
    EXPECT_EQ(product_title(true, false), "Skarvel for Corvane CNC");
    EXPECT_EQ(product_title(true, true), "Skarvel for Corvane CNC & Fanuc emulator");
}

TEST(KitloaderApp, DescriptorIsTheFirstArgumentThatIsNoSwitch) {
    EXPECT_EQ(descriptor_argument({}), "");
    // Both leading switches are passed over, and the arguments after the first match are ignored.
    EXPECT_EQ(descriptor_argument({"-nologo", "/x", "pkg/Machine.MCI", "other"}), "pkg/Machine.MCI");
}

// The title is also the last folder of the expected data path; all_users picks the common root
// instead of the user's.
struct AppCase {
    const char* settings;
    bool all_users;
    const char* title;
};

TEST(KitloaderApp, DataFolderFollowsTheSettingsAndExitCodeTheInstall) {
    const AppCase cases[] = {{"", false, "Brennic for Corvane CNC"},
                             {"[General]\nProgram=1\nFanuc=1\n", false, "Skarvel for Corvane CNC & Fanuc emulator"},
                             {"[General]\nAllUsers=1\n", true, "Brennic for Corvane CNC"}};
    for (const AppCase& c : cases) {
        for (const bool installs : {false, true}) {
            TempTree tree;
            tree.write("bin/Mivo.INI", c.settings);
            KitloaderEnvironment environment;
            environment.programFolder = tree.path("bin") + "/";
            environment.arguments = {"pkg.MCI"};
            environment.systemFolders.app_data = tree.path("user");
            environment.systemFolders.common_app_data = tree.path("common");
            // The lambda holds references to these, so they are declared before app and outlive
            // it.
            std::string seen_descriptor, seen_folder;
            environment.runDialog = [&](const std::string& descriptor, const std::string& folder) {
                seen_descriptor = descriptor;
                seen_folder = folder;
                return installs;
            };
            CKitloaderApp app(std::move(environment));
            // False whether or not the install succeeded, with the dialog already run; only
            // ExitInstance tells the two apart.
            EXPECT_FALSE(app.InitInstance());
            EXPECT_EQ(app.title(), c.title);
            EXPECT_EQ(seen_folder, tree.path(c.all_users ? "common" : "user") + "/Corvane/" + c.title + "/");
            EXPECT_EQ(seen_descriptor, "pkg.MCI");
            EXPECT_EQ(app.ExitInstance(), installs ? 1 : 0);
        }
    }
}

}  // namespace
}  // namespace kitloader
