// The lathe tool library as start-up and shut-down use it: read without a
// message when there is no file, 2134 when the server fails, written only
// when the server reports a change, a failed write naming the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/frame/app_strings.h"
#include "control/frame/tool_library_port.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/lathe/lathe_cycles.h"
#include "control/lathe/lathe_turret.h"
#include "control/lathe/tests/failing_library.h"
#include "control/lathe/tool_library_client.h"
#include "control/lathe/ui/lathe_tool_library_port.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/com/class_registry.h"
#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"

namespace lathe {
namespace {

class LatheToolLibraryStartup : public ::testing::Test {
protected:
    void SetUp() override {
        platform::profile_cache_clear();
        register_app_strings();
    }
    void TearDown() override { reset_kernel_services(); }

    std::shared_ptr<turnkit::ITToolLibrary> server() {
        std::shared_ptr<turnkit::ITToolLibrary> library;
        EXPECT_EQ(platform::com::create_instance(platform::com::Guid::from(turnkit::kClsidTToolLibrary), &library),
                  platform::com::S_OK);
        return library;
    }
    std::string file(const std::string& name) { return (folder_ / name).string(); }

    platform::test::TempFolder folder_;
    shell::testing::RecordingPresenter presenter_;
};

// The controller's engine takes the cycle step when start-up makes it, which
// is before the tool library is read: the edition's tooling brings the lathe's.
TEST_F(LatheToolLibraryStartup, TheEditionsToolingMakesTheKernelTheLathesBeforeTheController) {
    install_lathe_tooling();
    const KernelServices& services = kernel_services();
    EXPECT_TRUE(services.latheDialect);
    EXPECT_EQ(services.cannedCycleStep, &lathe_canned_cycle_group);
    EXPECT_EQ(services.cannedCycleTransform, &lathe_cycle_transform);
    EXPECT_EQ(services.atcToolChangeAction, &turret_m6_action);
}

TEST_F(LatheToolLibraryStartup, AMissingFileIsAnEmptyLibraryWithoutAMessage) {
    LatheToolLibraryPort port(std::make_shared<CTToolLibrary>(server()));
    load_tool_library(port, "");
    EXPECT_TRUE(presenter_.shown.empty());
    ControlContext ctx;
    EXPECT_EQ(ctl_tool_count(&ctx), 20);
    EXPECT_FALSE(port.IsModified());  // nothing changed: nothing is written at shut-down
}

TEST_F(LatheToolLibraryStartup, AChangedLibraryIsWrittenWhereItWasFound) {
    platform::test::write_bytes(folder_ / "Tools.INI", "[Tool02]\nType=2\nDesc=Finisher\nStation=2\n");
    auto library = server();
    LatheToolLibraryPort port(std::make_shared<CTToolLibrary>(library));
    load_tool_library(port, file("Tools.INI"));
    EXPECT_TRUE(presenter_.shown.empty());
    library->put_Dirty(1);  // as a confirmed set-up leaves it
    ASSERT_TRUE(port.IsModified());
    ASSERT_TRUE(port.Save(file("Saved.INI")));
    EXPECT_NE(platform::test::read_bytes(folder_ / "Saved.INI").find("Finisher"), std::string::npos);
}

TEST_F(LatheToolLibraryStartup, ServerFaultsAreReportedAndTheProgramGoesOn) {
    LatheToolLibraryPort port(std::make_shared<CTToolLibrary>(std::make_shared<testing::FailingLibrary>()));
    load_tool_library(port, file("Tools.INI"));
    ASSERT_EQ(presenter_.shown.size(), 1u);
    EXPECT_EQ(presenter_.shown[0].text.rfind("Error loading tool library.", 0), 0u) << presenter_.shown[0].text;
    EXPECT_FALSE(port.IsModified());
    EXPECT_FALSE(port.Save(file("Tools.INI")));
    ASSERT_EQ(presenter_.shown.size(), 2u);
    EXPECT_NE(presenter_.shown.back().text.find(file("Tools.INI")), std::string::npos) << presenter_.shown.back().text;
    port.UseHelpFile("SimLathe2.chm");  // logged, not raised

    // No server object at all: the same, without raising.
    LatheToolLibraryPort none(std::make_shared<CTToolLibrary>(std::shared_ptr<turnkit::ITToolLibrary>()));
    load_tool_library(none, file("Tools.INI"));
    EXPECT_EQ(presenter_.shown.size(), 3u);
    ControlContext ctx;
    EXPECT_FALSE(ctl_tool_valid(&ctx, 1));
}

}  // namespace
}  // namespace lathe
