// The lathe's tool selection: only the lathe library's defined tools, listed
// as "(T%02d) description", and the picture's scale fitting the insert
// outline (1 for a tool without one), the tool drawn by the server in that
// picture, and nothing left of a tool once no tool is chosen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "control/lathe/tool_library_client.h"
#include "control/lathe/ui/dlg_lathe_sel_tool.h"
#include "Turnkit/ui/list_tools.h"
#include "platform/com/class_registry.h"
#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"
#include "ui/controls/control_id.h"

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
    // Drops what earlier tests left in the profile cache, so that the file written below is the
    // one read.
    platform::profile_cache_clear();
    platform::test::TempFolder folder;
    const std::string path = (folder.path() / "Tools.INI").string();
    // The file has no section for tool 2, so row and tool number differ from the second entry on.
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
    // chosenTool is a tool number, not a row: row 1 holds tool 3.
    EXPECT_EQ(dialog.chosenTool, 3) << "the current tool is chosen first";
    auto* current = ui::find_control_as<QLabel>(&dialog, CDlgLatheSelTool::kCurrent);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(), list->itemText(1)) << "the current tool's text is its list entry";
    // Changing the row from code must update chosenTool as a choice by the operator would.
    list->setCurrentIndex(0);
    EXPECT_EQ(dialog.chosenTool, 1);
}

// The lathe's dialog is the mill's frame: the controls the language file
// translates and the help button carry the mill's ids.
TEST(LatheSelectTool, HasTheMillDialogsControls) {
    platform::profile_cache_clear();
    std::shared_ptr<turnkit::ITToolLibrary> server;
    ASSERT_EQ(platform::com::create_instance(platform::com::Guid::from(turnkit::kClsidTToolLibrary), &server),
              platform::com::S_OK);
    CTToolLibrary library(server);
    CDlgLatheSelTool dialog(library, 0, false);
    // The library is empty here, so these controls must exist whether or not there is a tool to
    // show.
    for (int id : {1717, 1718, 1719, 1720, 1240, 1236, 1243, 2222, 1241, 1242, 2, 1280})
        EXPECT_NE(ui::find_control(&dialog, id), nullptr) << id;
    EXPECT_EQ(dialog.ToolList()->count(), 0) << "an empty library lists nothing";
}

// A lathe library read from `tools` (the text of a Tools.INI).
class LatheLibrary {
public:
    // The checks here are EXPECT because ASSERT returns from the function, which a constructor
    // does not allow.
    explicit LatheLibrary(const std::string& tools) {
        platform::profile_cache_clear();
        platform::test::write_bytes(folder_.path() / "Tools.INI", tools);
        std::shared_ptr<turnkit::ITToolLibrary> server;
        EXPECT_EQ(platform::com::create_instance(platform::com::Guid::from(turnkit::kClsidTToolLibrary), &server),
                  platform::com::S_OK);
        library_ = CTToolLibrary(server);
        library_.ReadLibrary((folder_.path() / "Tools.INI").string());
    }
    const CTToolLibrary& get() const { return library_; }

private:
    // Declared before the library, so the folder is removed only after the library has been
    // destroyed.
    platform::test::TempFolder folder_;
    CTToolLibrary library_{nullptr};
};

constexpr const char* kTriangleTool = "[Tool01]\nType=2\nRadius=0.03\nAngle=30\nExtra1=30\nDesc=Rougher\nStation=1\n";
// Compared for exact equality by count_of, so it must match the drawing's colour to the last unit.
const QColor kCutArrow(128, 0, 0);

// Renders the widget at its current size without showing it on screen, so a test resizes it first.
QImage shown(QWidget& picture) {
    QImage image(picture.size(), QImage::Format_RGB32);
    picture.render(&image);
    return image;
}

// QRect's bottom and right are the last row and column inside the area, hence the <= in both
// loops. Each comparison adds 0 or 1.
int count_of(const QImage& image, const QRect& area, const QColor& colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
}

// The picture is the tool library's: the server's drawing, cutting direction
// included, inside the frame and margin at the button's own scale.
TEST(LatheSelectTool, ThePictureIsTheServersDrawingOfTheTool) {
    const LatheLibrary library(kTriangleTool);
    CDlgLatheSelTool dialog(library.get(), 1, false);
    CLatheBtnTool* picture = dialog.Picture();
    picture->resize(90, 160);
    // Leaves out 4 pixels on each side for frame and margin: 90 by 160 becomes 82 by 152.
    const QRect inside = picture->rect().adjusted(4, 4, -4, -4);
    const QImage image = shown(*picture);

    QImage expected(picture->size(), QImage::Format_RGB32);
    // Grey rather than white, so that a pixel the server's drawing leaves untouched cannot pass
    // for the button's white background.
    expected.fill(Qt::gray);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // comparison reads it.
        QPainter painter(&expected);
        const CTTool tool = library.get().GetTool(1);
        ASSERT_NE(tool.Object(), nullptr);
        // Takes the button's own scale, so the comparison tests the drawing and not the choice of
        // scale, which has its own test.
        turnkit_ui::draw_server_tool(painter, *tool.Object(), inside, picture->Scale());
    }
    EXPECT_TRUE(image.copy(inside) == expected.copy(inside)) << "the picture differs from the server's drawing";
    // Two blank pictures would also be equal; the colour counts show that something was drawn.
    EXPECT_GT(count_of(image, inside, kCutArrow), 0) << "the cutting direction is drawn";
    EXPECT_GT(count_of(image, inside, Qt::black), 0) << "the insert is drawn";
    // Pixel (2, 2) lies outside the inner area, which starts at (4, 4), so it belongs to the
    // margin.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)) << "the margin stays white";
}

TEST(LatheSelectTool, NoChosenToolLeavesNeitherPictureNorDescription) {
    const LatheLibrary library(kTriangleTool);
    CDlgLatheSelTool dialog(library.get(), 1, false);
    auto* description = ui::find_control_as<QLabel>(&dialog, CDlgLatheSelTool::kDescription);
    ASSERT_NE(description, nullptr);
    // The text must be there first, or finding it empty later would prove nothing.
    ASSERT_FALSE(description->text().isEmpty());
    dialog.Picture()->resize(90, 160);

    // Index -1 leaves a combo box without a current entry.
    dialog.ToolList()->setCurrentIndex(-1);
    EXPECT_TRUE(description->text().isEmpty()) << description->text().toStdString();
    const QImage image = shown(*dialog.Picture());
    const QRect inside = image.rect().adjusted(4, 4, -4, -4);
    // Every pixel inside has to be white, so even a remnant of the old tool fails the test.
    EXPECT_EQ(count_of(image, inside, Qt::white), inside.width() * inside.height());
}

}  // namespace
}  // namespace lathe
