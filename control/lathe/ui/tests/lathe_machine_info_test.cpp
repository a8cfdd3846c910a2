// The lathe's machine information: "TlSpec" among the titles and the tool's
// reference point in its cell.
#include <gtest/gtest.h>

#include <memory>

#include "control/lathe/tests/failing_library.h"
#include "control/lathe/tool_library_client.h"
#include "control/lathe/ui/lathe_machine_info.h"
#include "control/panels/machine_info/machine_info_text.h"
#include "control/panels/machine_info/machine_info_view.h"
#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"

namespace lathe {
namespace {

TEST(LatheMachineInfo, TheToolCellNamesTheReferencePoint) {
    platform::test::TempFolder folder;
    // The two tools differ in their station and TSCMode, and it is the mode that decides the text:
    // 1 gives "TRC" and 0 gives "TSC".
    platform::test::write_bytes(folder / "Tools.INI",
                                "[Tool01]\nType=1\nStation=1\nRadius=0.01\nAngle=55\nTSCMode=1\n"
                                "[Tool02]\nType=1\nStation=2\nRadius=0.01\nAngle=55\nTSCMode=0\n");
    // Cached profile contents are dropped so that the file just written is what gets read.
    platform::profile_cache_clear();
    CTToolLibrary library;
    // Empty here means that no library server answers, not that there are no tools, which is why
    // it is checked before the file is read.
    ASSERT_FALSE(library.IsEmpty()) << "the lathe tool library server is not registered";
    ASSERT_TRUE(library.ReadLibrary((folder / "Tools.INI").string()));
    struct Case {
        int tool;
        const char* expected;
    };
    // Tools 3 and 99 are not in the file, and an unknown tool gives an empty cell instead of an
    // error.
    for (const Case& c : {Case{1, "TRC"}, Case{2, "TSC"}, Case{3, ""}, Case{99, ""}})
        EXPECT_EQ(tool_reference_text(&library, c.tool), c.expected) << c.tool;
    EXPECT_EQ(tool_reference_text(nullptr, 1), "");
    // A library whose calls fail gives the same empty text as no library at all, so the view can
    // go on drawing.
    CTToolLibrary broken(std::make_shared<testing::FailingLibrary>());
    EXPECT_EQ(tool_reference_text(&broken, 1), "");  // reported in the log, not fatal
}

TEST(LatheMachineInfo, TitlesComeFromTheLatheString) {
    install_lathe_machine_info();
    CMachineInfoView view;
    EXPECT_EQ(view.Label(0), "Tool");
    EXPECT_EQ(view.Label(1), "TlSpec");
    EXPECT_EQ(view.Label(7), "Parts");
    // The edition's titles are shared by all views. An empty edition brings the mill's titles
    // back, both for the check below and for later tests.
    set_machine_info_edition({});
    CMachineInfoView mill;
    EXPECT_EQ(mill.Label(1), "TDiam");
}

}  // namespace
}  // namespace lathe
