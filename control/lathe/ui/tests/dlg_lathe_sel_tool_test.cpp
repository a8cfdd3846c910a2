// The lathe's tool selection: only the lathe library's defined tools, listed
// as "(T%02d) description", and the picture's scale fitting the insert
// outline (1 for a tool without one).
#include <gtest/gtest.h>

#include <QComboBox>
#include <memory>
#include <string>
#include <vector>

#include "control/lathe/tool_library_client.h"
#include "control/lathe/ui/dlg_lathe_sel_tool.h"
#include "platform/com/class_registry.h"
#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"

namespace lathe {
namespace {

TEST(LatheToolPicture, TheScaleFitsTheOutlineAndIsOneWithoutIt) {
    const struct {
        const char* name;
        std::vector<double> outline;
        int width, height;
        double scale;
    } cases[] = {
        {"no outline", {}, 100, 100, 1},
        {"a single point", {0.5, 0.5}, 100, 100, 1},
        {"flat", {0, 0, 2, 0}, 100, 100, 1},
        {"wide: the width decides", {0, 0, 2, 0, 2, 0.5, 0, 0.5}, 100, 100, 50},
        {"tall: the height decides", {0, 0, 0.25, 0, 0.25, 1, 0, 1}, 100, 80, 80},
        {"negative coordinates", {-1, -1, 1, -1, 0, 1}, 80, 80, 40},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(lathe_tool_picture_scale(c.outline, c.width, c.height), c.scale) << c.name;
    EXPECT_EQ(lathe_tool_item(3, "Threading"), "(T03) Threading");
}

TEST(LatheSelectTool, ListsTheDefinedToolsOnly) {
    platform::profile_cache_clear();
    platform::test::TempFolder folder;
    const std::string path = (folder.path() / "Tools.INI").string();
    platform::test::write_bytes(folder.path() / "Tools.INI",
                                "[Tool01]\nType=1\nDesc=Roughing\nStation=1\n"
                                "[Tool03]\nType=2\nDesc=Finisher\nStation=3\n");
    std::shared_ptr<turnkit::ITToolLibrary> server;
    ASSERT_EQ(platform::com::create_instance(platform::com::Guid::from(turnkit::kClsidTToolLibrary), &server),
              platform::com::S_OK);
    CTToolLibrary library(server);
    library.ReadLibrary(path);
    CDlgLatheSelTool dialog(library, 3, false);
    QComboBox* list = dialog.ToolList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->itemText(0).startsWith("(T01) ")) << list->itemText(0).toStdString();
    EXPECT_TRUE(list->itemText(1).startsWith("(T03) ")) << list->itemText(1).toStdString();
    EXPECT_EQ(dialog.chosenTool, 3) << "the current tool is chosen first";
    list->setCurrentIndex(0);
    EXPECT_EQ(dialog.chosenTool, 1);
}

}  // namespace
}  // namespace lathe
