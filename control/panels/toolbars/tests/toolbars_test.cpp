// The tool bars: pictures cut from one bitmap with its key colour clear,
// clicks on the edge and the gaps, re-docking at the end of a row, and the
// input and output bars built from the machine's configuration.

#include <QMainWindow>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "control/kernel/core/control_context.h"
#include "control/panels/toolbars/io_bars.h"
#include "control/panels/toolbars/tool_bar_ex.h"
#include "control/panels/toolbars/toolbar_images.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"
#include "ui/resources/bitmap_registry.h"

namespace {

// The alpha byte is FF, so the background starts out opaque and can become clear in no other way
// than through the key colour.
constexpr QRgb kMagenta = 0xFFFF00FF;

// Three 24-pixel pictures on magenta with one blue pixel each.
QImage three_pictures() {
    QImage image(72, 16, QImage::Format_RGB32);
    image.fill(kMagenta);
    // The blue pixels sit at x = 5, 29 and 53, which is x = 5 within each 24-pixel picture once
    // the strip is cut.
    for (int i = 0; i < 3; ++i) image.setPixel(i * 24 + 5, 5, 0xFF0000FF);
    return image;
}

// Registers the strip as bitmap 7001 before each test and empties the bitmap registry after it, so
// no test depends on another's pictures.
class ToolBarsTest : public ::testing::Test {
protected:
    void SetUp() override { ui::register_bitmap(7001, three_pictures()); }
    void TearDown() override { ui::unregister_bitmaps(); }
};

TEST_F(ToolBarsTest, TheBottomLeftColourIsTransparentAndOptionalListsStayUnset) {
    CToolBarEx bar("Test");
    // Bitmap id 0 means that a list is not wanted, so the hot and disabled lists stay empty and
    // the call still succeeds.
    ASSERT_EQ(set_toolbar_image_lists(&bar, 24, 7001, 0, 0), 1);
    ASSERT_EQ(bar.Images(CToolBarEx::kNormal).size(), 3u);
    // The second picture is looked at, so its pixel (5, 5) comes from x = 29 of the strip and also
    // proves where the cut was made.
    const QImage first = bar.Images(CToolBarEx::kNormal)[1].toImage();
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0) << "magenta must be see-through";
    EXPECT_EQ(first.pixel(5, 5), 0xFF0000FFu);
    EXPECT_TRUE(bar.Images(CToolBarEx::kHot).empty());
    EXPECT_TRUE(bar.Images(CToolBarEx::kDisabled).empty());

    CToolBarEx other("Other");
    // Id 7999 is never registered. A non-zero id that cannot be found fails the call, for the
    // optional lists too, unlike 0.
    EXPECT_EQ(set_toolbar_image_lists(&other, 24, 7999, 0, 0), 0) << "a missing normal bitmap fails";
    EXPECT_EQ(set_toolbar_image_lists(&other, 24, 7001, 7999, 0), 0) << "a missing hot bitmap fails";
}

TEST_F(ToolBarsTest, EdgeAndSeparatorClicksAreIgnoredButtonsAreNot) {
    QMainWindow frame;
    auto* bar = new CToolBarEx("Test", &frame);
    set_toolbar_image_lists(bar, 24, 7001, 0, 0);
    bar->AddButton(100, 0);
    QAction* gap = bar->addSeparator();
    bar->AddButton(101, 1);
    frame.addToolBar(bar);
    frame.resize(400, 200);
    frame.show();
    // Lets the shown window lay out its bar, since the sizes and action geometries read below
    // depend on it.
    QTest::qWait(10);
    EXPECT_TRUE(bar->IgnoresClickAt(QPoint(1, bar->height() / 2)));
    // Height - 2 lies within the 3-pixel margin at the bottom, as x = 1 above does at the left.
    EXPECT_TRUE(bar->IgnoresClickAt(QPoint(bar->width() / 2, bar->height() - 2)));
    const QRect separator = bar->actionGeometry(gap);
    EXPECT_TRUE(bar->IgnoresClickAt(separator.center()));
    const QRect button = bar->actionGeometry(bar->ButtonFor(101));
    EXPECT_FALSE(bar->IgnoresClickAt(button.center()));

    std::vector<unsigned> given;
    QObject::connect(bar, &CToolBarEx::commandTriggered, [&given](unsigned id) { given.push_back(id); });
    // The click goes to the button's own widget, so it takes the path of a real press: the button
    // triggers its action, and the action emits the command.
    QTest::mouseClick(bar->widgetForAction(bar->ButtonFor(101)), Qt::LeftButton);
    EXPECT_EQ(given, std::vector<unsigned>{101});
}

TEST_F(ToolBarsTest, AToolBarPlacedAtTheEndOfItsRowDocksAgain) {
    QMainWindow frame;
    frame.resize(500, 300);
    auto* bar = new CMyToolBar("Main", &frame);
    bar->addAction("one");
    frame.addToolBar(Qt::TopToolBarArea, bar);
    frame.show();
    QTest::qWait(10);
    EXPECT_EQ(bar->RedockAtRowEnd(QPoint(200, 5)), 0);
    // In a frame 500 pixels wide the row end begins at 500 - 5 = 495, so 495 is the first x that
    // docks again, while 200 above is far from it.
    EXPECT_EQ(bar->RedockAtRowEnd(QPoint(500 - 5, 5)), 1);
    EXPECT_EQ(frame.toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_TRUE(bar->isVisible());
    // The same request as a window message, with x = 498 in the low word and y = 3 in the high
    // word. sendEvent delivers it before returning and does not take ownership, so the message can
    // live on the stack and its result can be read straight away.
    ui::WindowMessage place(ui::UWM_PLACE_BAR, 0, ui::make_lparam(498, 3));
    QCoreApplication::sendEvent(bar, &place);
    EXPECT_EQ(place.result(), 1);

    CMyToolBar loose("Loose");
    EXPECT_EQ(loose.RedockAtRowEnd(QPoint(499, 5)), 0) << "a bar outside a main window stays where it is";
}

TEST_F(ToolBarsTest, InputsWithoutAPictureGetNoButtonAndInputButtonsTakeNoClicks) {
    ControlContext ctx;
    // The third input has picture -1 and so gets no button, but its number is not given to the
    // next one: the ids expected below jump from 39301 to 39303.
    ctx.inputMap = {{1, 0}, {2, 1}, {3, -1}, {4, 2}};
    ctx.outputMap = {{0, 0, 0}, {1, -1, 0}};
    QMainWindow frame;
    // Made without a parent; Create gives the bars to the frame, which then deletes them.
    auto* inputs = new CWndInputs;
    auto* outputs = new CWndOutputs;
    const IoImageSource images = [](int) {
        QPixmap picture(22, 22);
        picture.fill(Qt::green);
        return picture;
    };
    ASSERT_EQ(inputs->Create(&frame, &ctx, images), 1);
    ASSERT_EQ(outputs->Create(&frame, &ctx, images), 1);
    std::vector<unsigned> ids;
    for (QAction* a : inputs->actions()) ids.push_back(a->data().toUInt());
    EXPECT_EQ(ids, (std::vector<unsigned>{39300, 39301, 39303}));
    ASSERT_EQ(outputs->actions().size(), 1);
    EXPECT_EQ(outputs->actions()[0]->data().toUInt(), 39000u);
    EXPECT_EQ(inputs->windowTitle(), "Inputs");
    EXPECT_EQ(outputs->windowTitle(), "Outputs");
    EXPECT_EQ(inputs->iconSize(), QSize(22, 20));

    frame.show();
    QTest::qWait(10);
    std::vector<unsigned> given;
    // Both bars report into one list, so a command that slipped through from an input button would
    // show up beside the output's 39000.
    for (CToolBarEx* bar : {static_cast<CToolBarEx*>(inputs), static_cast<CToolBarEx*>(outputs)})
        QObject::connect(bar, &CToolBarEx::commandTriggered, [&given](unsigned id) { given.push_back(id); });
    QWidget* inputButton = inputs->widgetForAction(inputs->ButtonFor(39301));
    EXPECT_EQ(inputButton->size(), QSize(29, 26));
    QTest::mouseClick(inputButton, Qt::LeftButton);
    QTest::mouseClick(outputs->widgetForAction(outputs->ButtonFor(39000)), Qt::LeftButton);
    EXPECT_EQ(given, std::vector<unsigned>{39000});
}

}  // namespace
