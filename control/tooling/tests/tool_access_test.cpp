// The kernel's view of the program's tool library.
#include <gtest/gtest.h>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/tests/tool_test_support.h"
#include "control/tooling/tool_height_probe.h"
#include "control/tooling/tool_library.h"

namespace {

using tooling_test::TempFolder;

// Checks that the kernel's tool queries are answered from the library object installed for them. A
// file is loaded into a shared library, install_tool_library_access hooks that library into the
// global kernel services, and the ctl_tool calls then read through it. The services are reset at
// the end because they are global and would otherwise stay hooked for later tests.
TEST(KernelToolAccess, AnswersFromTheLibraryItWasGiven) {
    TempFolder folder;
    folder.write("Tools.INI",
                 "[Tools]\nHeightSensorPosition=4,5,6\n"
                 "[Tool07]\nType=1\nHeight=-1.25\nDiam=0.375\nDiamOffset=0.02\nStation=3\n");
    auto library = std::make_shared<CToolLibrary>();
    ASSERT_EQ(library->Load(folder.file("Tools.INI")), 1);
    install_tool_library_access(kernel_services(), library);
    ControlContext ctx;
    EXPECT_EQ(ctl_tool_count(&ctx), 99);
    EXPECT_TRUE(ctl_tool_valid(&ctx, 0));
    EXPECT_TRUE(ctl_tool_valid(&ctx, 7));
    // Tool 8 has no section and 100 lies past the last tool number, 99, so both are invalid,
    // whereas tool 0 is valid without a section.
    EXPECT_FALSE(ctl_tool_valid(&ctx, 8));
    EXPECT_FALSE(ctl_tool_valid(&ctx, 100));
    EXPECT_DOUBLE_EQ(ctl_tool_length(&ctx, 7), -1.25);
    EXPECT_DOUBLE_EQ(ctl_tool_diameter(&ctx, 7), 0.375);
    EXPECT_DOUBLE_EQ(ctl_tool_diameter_offset(&ctx, 7), 0.02);
    EXPECT_EQ(kernel_services().tools.station(7), 3);

    // A reload assigns into the same object: the kernel sees the new tools.
    folder.write("Tools.INI", "[Tool08]\nType=4\n");
    ASSERT_EQ(library->Load(folder.file("Tools.INI")), 1);
    EXPECT_FALSE(ctl_tool_valid(&ctx, 7));
    EXPECT_TRUE(ctl_tool_valid(&ctx, 8));
    reset_kernel_services();
}

}  // namespace
