// Tool pictures: each type's outline lands on the pixels its shape asks
// for, and the list scales every picture by its widest and longest tool.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "control/tooling/tool_library.h"
#include "control/tooling/ui/list_tools.h"
#include "control/tooling/ui/tool_outline.h"
#include "control/tooling/ui/tests/tool_dialog_test_support.h"

namespace {

using tool_dialog_test::make_tool;

// 40 pixels per inch into a 100 x 100 picture: a tool 0.5 wide and 1 long is
// the box x 40..60, y 0..40.
QImage outline(const CTool& tool) {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    DrawOutline(p, tool, QRect(0, 0, 100, 100), 40.0, 0.0);
    return image;
}

bool ink(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

TEST(ToolOutline, EachTypeDrawsItsShape) {
    struct Probe {
        int x, y;
        bool inked;
    };
    struct Case {
        const char* name;
        CTool tool;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"end",
         make_tool(TOOL_END_MILL, 0.5, 1.0),
         {{40, 20, true}, {60, 20, true}, {50, 0, true}, {50, 40, true}, {40, 38, true}, {50, 20, false}}},
        // The ball: straight sides down to 10 pixels above the bottom, then the half circle.
        {"ball",
         make_tool(TOOL_BALL_MILL, 0.5, 1.0),
         {{40, 20, true}, {60, 20, true}, {50, 39, true}, {40, 38, false}, {60, 38, false}, {50, 20, false}}},
        // The bull: corners of 4 pixels, a flat bottom between them.
        {"bull",
         make_tool(TOOL_BULL_MILL, 0.5, 1.0, "HSS", 0.1),
         {{40, 20, true}, {50, 40, true}, {46, 40, true}, {40, 39, false}, {60, 39, false}}},
        // The drill: sides to 10 pixels above the bottom, the point in the middle.
        {"drill",
         make_tool(TOOL_DRILL, 0.5, 1.0),
         {{40, 25, true}, {50, 40, true}, {45, 35, true}, {40, 38, false}, {60, 38, false}, {50, 30, false}}},
        // Tapered: outer 0.5 at the top, tip 0.25 at the bottom, 45 degrees.
        {"tapered",
         make_tool(TOOL_TAPERED_END_MILL, 0.25, 1.0, "HSS", 45, 0.5),
         {{40, 20, true}, {60, 34, true}, {57, 38, true}, {50, 40, true}, {60, 38, false}, {40, 38, false}}},
    };
    for (const Case& c : cases) {
        const QImage image = outline(c.tool);
        for (const Probe& probe : c.probes)
            EXPECT_EQ(ink(image, probe.x, probe.y), probe.inked) << c.name << " at " << probe.x << "," << probe.y;
    }
}

TEST(ToolOutline, UndefinedAndUnknownTypesDrawNothing) {
    for (int type : {0, 6, 42}) {
        CTool tool = make_tool(TOOL_END_MILL, 0.5, 1.0);
        tool.Type = type;
        const QImage image = outline(tool);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) ASSERT_FALSE(ink(image, x, y)) << type;
    }
}

TEST(ToolOutline, PicturesOfEveryTypeAreOurOwn) {
    for (int id = IDB_TOOL_END; id <= IDB_TOOL_UNDEFINED; ++id) EXPECT_FALSE(tool_picture(id).isNull()) << id;
    EXPECT_TRUE(tool_picture(171).isNull());
    EXPECT_EQ(tool_picture_id(TOOL_UNDEFINED), IDB_TOOL_UNDEFINED);
    EXPECT_EQ(tool_picture_id(TOOL_TAPERED_END_MILL), IDB_TOOL_TAPERED);
}

TEST(ListTools, ScaleFitsTheWidestAndLongestTool) {
    CToolLibrary library = tool_dialog_test::sample_library();
    CListTools list;
    list.resize(124, 400);
    list.SetEntryHeight(80);
    const int width = list.viewport()->width() - 4;  // 2 pixels off each side
    const int height = 80 - 13;
    struct Case {
        double reference;
        int mode;
    };
    for (const Case c : {Case{0.0, 3}, Case{1.5, 3}, Case{1.0, 0}}) {
        list.SetReferenceHeight(c.reference);
        list.FillTools(&library, c.mode);
        // Tools 1 (0.5 x 1) and 2 (0.25 x 2); the reference tool adds nothing larger.
        const double expected = std::min(width / 0.5, height / (2.0 + c.reference));
        EXPECT_NEAR(list.Scale(), expected, 1e-6) << c.reference;
    }
    EXPECT_EQ(list.count(), 100);  // mode 0 lists every slot
    EXPECT_EQ(list.Caption(1), "Tool 01");
    list.FillTools(&library, CListTools::kDefinedOnly | CListTools::kNoReference);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.ToolIndex(0), 1);
}

TEST(ListTools, ToolsOfNoHeightScaleByWidthOrReferenceHeight) {
    CToolLibrary library = tool_dialog_test::sample_library();
    library.SetTool(2, make_tool(TOOL_BALL_MILL, 0.25, 0.0));
    library.SetTool(1, make_tool(TOOL_END_MILL, 0.5, 0.0));
    CListTools list;
    list.resize(124, 400);
    list.SetReferenceHeight(0.5);
    list.FillTools(&library, 3);
    const int width = list.viewport()->width() - 4;
    EXPECT_NEAR(list.Scale(), std::min(width / 0.5, 67 / 0.5), 1e-6);
}

}  // namespace
